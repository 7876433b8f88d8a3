// Laying out and filling the grid of a result, Toggle Width, and opening a project of
// three 2000 by 2000 matrices. Goals: publishing costs its shape, not its entries (at
// most 5 ms at order 1000, 20 ms at 4096), a grid's memory is its headers and typed
// cells, Toggle Width costs the same at every order, and the project opens in under
// 1.5 s in under 3 times the bytes of its numbers.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <string>

#include "SilentDesktop.h"
#include "core/Core.h"
#include "core/Publish.h"
#include "core/grids/GridWindow.h"
#include "core/grids/Populate.h"
#include "io/ProjectFile.h"

namespace {

using namespace mxb;
using bench::SilentDesktop;

// Random entries with full-length texts.
Matrix RandomMatrix(std::int32_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  Matrix a(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) a(i, j) = value(random);
  }
  return a;
}

void GiveRandomA(Core& core, std::int32_t n) {
  core.wb.slot(FrameId::A).data = RandomMatrix(n, 42);
  ComputeColumnWidths(core.wb, 1275);
}

void Orders(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1000, 4096}) {
    for (std::int64_t wide : {0, 1}) b->Args({n, wide});
  }
  b->ArgNames({"n", "wide"})->Unit(benchmark::kMillisecond);
}

// A fresh window each time: ShapeGrid plus FillGrid, as a task publishes a result.
void BM_ShapeAndFill(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  GiveRandomA(core, static_cast<std::int32_t>(state.range(0)));
  core.wb.slot(FrameId::A).wide = state.range(1) != 0;
  const std::int32_t n = core.wb.slot(FrameId::A).rows();
  std::size_t bytes = 0;
  for (auto _ : state) {
    core.grids.Destroy(FrameId::A);
    ShapeGrid(core, FrameId::A, n, n, core.wb.slot(FrameId::A).wide);
    FillGrid(core, FrameId::A);
    bytes = core.grids.Find(FrameId::A)->grid.MemoryBytes();
    benchmark::ClobberMemory();
  }
  state.counters["gridMB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["numbersMB"] = static_cast<double>(n) * n * sizeof(double) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ShapeAndFill)->Apply(Orders);

// Toggle Width on the same window, narrow and wide in turn.
void BM_ToggleWidth(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  GiveRandomA(core, static_cast<std::int32_t>(state.range(0)));
  ShapeSlotGrid(core, FrameId::A);
  FillGrid(core, FrameId::A);
  for (auto _ : state) cmdToggleWidth_Click(core, FrameId::A);
  state.counters["gridMB"] =
      static_cast<double>(core.grids.Find(FrameId::A)->grid.MemoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ToggleWidth)->Arg(1000)->Arg(4096)->ArgName("n")->Unit(benchmark::kMillisecond);

// Reading every text of the window a screen shows (40 rows of 12 columns), as a paint
// asks for them: the texts are made now.
void BM_PaintOneScreen(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  GiveRandomA(core, 1000);
  core.wb.slot(FrameId::A).wide = state.range(0) != 0;
  ShapeSlotGrid(core, FrameId::A);
  FillGrid(core, FrameId::A);
  const GridState& g = core.grids.Find(FrameId::A)->grid;
  for (auto _ : state) {
    for (std::int32_t r = 500; r < 540; ++r) {
      for (std::int32_t c = 500; c < 512; ++c) benchmark::DoNotOptimize(g.CellText(r, c));
    }
  }
}
BENCHMARK(BM_PaintOneScreen)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A project of three 2000 by 2000 matrices (A, B and their product) opened into a
// fresh workbench.
void BM_OpenProject(benchmark::State& state) {
  constexpr std::int32_t n = 2000;
  const std::string dir = std::filesystem::temp_directory_path() / ("mxb-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/three.mxb";
  {
    SilentDesktop desktop;
    Core core(desktop);
    ComputeColumnWidths(core.wb, 1275);
    PublishMatrix(core, FrameId::A, RandomMatrix(n, 1));
    PublishMatrix(core, FrameId::B, RandomMatrix(n, 2));
    PublishMatrix(core, FrameId::Product, RandomMatrix(n, 3));
    if (!WriteProject(core, path)) state.SkipWithError("the project could not be written");
  }
  double grown = 0;
  double held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto desktop = std::make_unique<SilentDesktop>();
    auto core = std::make_unique<Core>(*desktop);
    ComputeColumnWidths(core->wb, 1275);
    const std::size_t before = ResidentBytes();
    state.ResumeTiming();
    if (!ReadProject(*core, path)) state.SkipWithError("the project could not be read");
    state.PauseTiming();
    grown = std::max(grown, static_cast<double>(ResidentBytes()) - static_cast<double>(before));
    held = 0;
    for (int i = 0; i < kFrameCount; ++i) {
      const FrameId f = static_cast<FrameId>(i);
      held += static_cast<double>(core->wb.slot(f).data.rows()) * core->wb.slot(f).data.cols() * sizeof(double);
      if (const GridWindow* w = core->grids.Find(f)) held += static_cast<double>(w->grid.MemoryBytes());
    }
    core.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  const double numbers = 3.0 * n * n * sizeof(double);
  state.counters["numbersMB"] = numbers / (1024.0 * 1024.0);
  // The resident growth undercounts when freed pages of the write are reused; the
  // bytes the workbench holds (numbers and grids) are counted exactly.
  state.counters["residentGrowthMB"] = grown / (1024.0 * 1024.0);
  state.counters["heldMB"] = held / (1024.0 * 1024.0);
  state.counters["heldTimesNumbers"] = held / numbers;
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
