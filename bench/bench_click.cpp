// A task button's click at order 1000, from the click to the result in its grid (as
// cmdTask_Click runs it, publish included), beside the routine alone on the same
// matrices, OpenBLAS's and LAPACK's routines for the same work (dgemm; dgetrf and
// dgetri; dgetrf) on as many threads, and the plain loops whose bits the routines
// give. Goal: the product, the inverse and LU within 1.2 times their routine. Run the
// rows in one interleaved run:
//   ./build/bench/bench_click --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMatrices.h"
#include "LibraryRoutines.h"
#include "SilentDesktop.h"
#include "core/Core.h"
#include "core/Dispatch.h"
#include "core/Publish.h"
#include "core/grids/Populate.h"
#include "numeric/Basic.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/Threads.h"
#include "reference/ReferenceLoops.h"

namespace {

using namespace mxb;
using bench::RandomMatrix;
using bench::SilentDesktop;

constexpr std::int32_t kOrder = 1000;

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

// The same work by the library, on every core as the routines run.
void BM_Library(benchmark::State& state) {
  openblas_set_num_threads(Cores());
  const int n = kOrder;
  const Matrix a = RandomMatrix(kOrder, 1);
  const Matrix b = RandomMatrix(kOrder, 2);
  Matrix c(kOrder, kOrder);
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  int lwork = 64 * n;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  const double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    int info = 0;
    if (state.range(0) == kProduct) {
      // Row-major C = A B is column-major C^T = B^T A^T.
      dgemm_("N", "N", &n, &n, &n, &one, b.data(), &n, a.data(), &n, &zero, c.data(), &n);
      benchmark::DoNotOptimize(c.data());
      continue;
    }
    Matrix w = a;
    dgetrf_(&n, &n, w.data(), &n, ipiv.data(), &info);
    if (state.range(0) == kInverse) dgetri_(&n, w.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(w.data());
  }
  Label(state);
}

// The plain loops, on one thread (a few seconds a pass).
void BM_Plain(benchmark::State& state) {
  const Matrix a = RandomMatrix(kOrder, 1);
  const Matrix b = RandomMatrix(kOrder, 2);
  for (auto _ : state) {
    switch (state.range(0)) {
      case kProduct: benchmark::DoNotOptimize(reference::Product(a, b)); break;
      case kInverse: benchmark::DoNotOptimize(reference::Inverse(a)); break;
      default: benchmark::DoNotOptimize(reference::LUFactors(a, true)); break;
    }
  }
  Label(state);
}

BENCHMARK(BM_Routine)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Library)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Plain)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Click)->DenseRange(kProduct, kLU)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
