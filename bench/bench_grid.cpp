// Laying out and filling the grid of a 1000 by 1000 matrix, and the memory its grid
// state takes. Goal: the fill under 200 ms, under 64 MB for the million cells.
#include <benchmark/benchmark.h>

#include <random>

#include "SilentDesktop.h"
#include "core/Core.h"
#include "core/grids/GridWindow.h"
#include "core/grids/Populate.h"

namespace {

using namespace mxb;
using bench::SilentDesktop;


constexpr std::int32_t kOrder = 1000;

// Random entries with full-length texts: the worst case for the text arena.
void GiveRandomA(Core& core) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  Matrix a(kOrder, kOrder);
  for (std::int32_t i = 1; i <= kOrder; ++i) {
    for (std::int32_t j = 1; j <= kOrder; ++j) a(i, j) = value(random);
  }
  core.wb.slot(FrameId::A).data = std::move(a);
  ComputeColumnWidths(core.wb, 1275);
}

// A fresh window each time: ShapeGrid plus FillGrid, as a task publishes a result.
void BM_ShapeAndFill(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  GiveRandomA(core);
  core.wb.slot(FrameId::A).wide = state.range(0) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    core.grids.Destroy(FrameId::A);
    ShapeGrid(core, FrameId::A, kOrder, kOrder, core.wb.slot(FrameId::A).wide);
    FillGrid(core, FrameId::A);
    bytes = core.grids.Find(FrameId::A)->grid.MemoryBytes();
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ShapeAndFill)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Toggle Width on the same window: every cell rewritten, narrow and wide in turn,
// so the arena collects garbage and compacts.
void BM_ToggleWidth(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  GiveRandomA(core);
  ShapeSlotGrid(core, FrameId::A);
  FillGrid(core, FrameId::A);
  std::size_t bytes = 0;
  std::size_t most = 0;
  for (auto _ : state) {
    cmdToggleWidth_Click(core, FrameId::A);
    bytes = core.grids.Find(FrameId::A)->grid.MemoryBytes();
    most = std::max(most, bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["peakMB"] = static_cast<double>(most) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ToggleWidth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
