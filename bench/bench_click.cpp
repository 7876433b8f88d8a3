// A task button's click at order 1000, from the click to the result in its grid (as
// cmdTask_Click runs it, publish included), beside the routine alone on the same
// matrices. Goal: the product, the inverse and LU within 1.2 times their routine.
#include <benchmark/benchmark.h>

#include <random>

#include "SilentDesktop.h"
#include "core/Core.h"
#include "core/Dispatch.h"
#include "core/Publish.h"
#include "core/grids/Populate.h"
#include "numeric/Basic.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"

namespace {

using namespace mxb;
using bench::SilentDesktop;

constexpr std::int32_t kOrder = 1000;

Matrix RandomMatrix(std::int32_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  Matrix a(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) a(i, j) = value(random);
  }
  return a;
}

enum Which : std::int64_t { kProduct, kInverse, kLU };

void Label(benchmark::State& state) {
  static const char* const names[] = {"product", "inverse", "LU"};
  state.SetLabel(names[state.range(0)]);
}

void BM_Routine(benchmark::State& state) {
  const Matrix a = RandomMatrix(kOrder, 1);
  const Matrix b = RandomMatrix(kOrder, 2);
  for (auto _ : state) {
    switch (state.range(0)) {
      case kProduct: benchmark::DoNotOptimize(Product(a, b)); break;
      case kInverse: benchmark::DoNotOptimize(Inverse(a)); break;
      default: benchmark::DoNotOptimize(LUFactors(a, true)); break;
    }
  }
  Label(state);
}

void BM_Click(benchmark::State& state) {
  SilentDesktop desktop;
  Core core(desktop);
  ComputeColumnWidths(core.wb, 1275);
  PublishMatrix(core, FrameId::A, RandomMatrix(kOrder, 1));
  PublishMatrix(core, FrameId::B, RandomMatrix(kOrder, 2));
  static constexpr TaskId tasks[] = {Task::Product, Task::Inverse, Task::LUFactors};
  const TaskId task = tasks[state.range(0)];
  for (auto _ : state) {
    cmdTask_Click(core, task);
    benchmark::ClobberMemory();
  }
  Label(state);
}

BENCHMARK(BM_Routine)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Click)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
