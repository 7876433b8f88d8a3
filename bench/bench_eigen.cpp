// Eigen(A) as the person runs it: the default parameters of the four fields, on
// symmetric random matrices of order 20 to 1000, everything from reading the fields
// to the published grids and Results-log block, on one thread and on all cores. The
// reduction keeps the bits of applying the whole reflection matrix by dense products,
// so it still grows as n^4; the figures are in docs/PERFORMANCE.md. Order 1000 takes
// tens of seconds: run it on its own (--benchmark_filter=n:1000).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "SilentDesktop.h"
#include "core/Core.h"
#include "core/grids/Populate.h"
#include "core/ResultsLog.h"
#include "core/tasks/Eigen.h"
#include "numeric/Eigen.h"
#include "numeric/Threads.h"

namespace {

using namespace mxb;
using bench::SilentDesktop;


// Symmetric, entries uniform on [-1, 1), the same for every run of the benchmark.
Matrix SymmetricRandom(std::int32_t n) {
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Matrix a(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = i; j <= n; ++j) {
      a(i, j) = value(random);
      a(j, i) = a(i, j);
    }
  }
  return a;
}

// Sets the thread count for one benchmark: the second argument, 0 for every core.
class Threads {
 public:
  explicit Threads(std::int64_t threads) {
    mxb::SetThreadLimit(threads > 0 ? static_cast<int>(threads) : 0);
  }
  ~Threads() { mxb::SetThreadLimit(0); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
};

void BM_ComputeEigen(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Threads threads(state.range(1));
  SilentDesktop desktop;
  Core core(desktop);
  ComputeColumnWidths(core.wb, 1275);
  core.wb.slot(FrameId::A).data = SymmetricRandom(n);
  core.wb.setExists(FrameId::A, true);
  for (auto _ : state) {
    ComputeEigen(core, "Eigen(A)");
    state.PauseTiming();
    ClearLog(core);  // the log would otherwise grow by a block per iteration
    state.ResumeTiming();
  }
  state.counters["found"] = core.wb.eigen.foundCount;
  state.counters["converged"] = core.wb.eigen.convergedCount;
}
BENCHMARK(BM_ComputeEigen)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{20, 50, 100, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeEigen)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{300}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeEigen)
    ->ArgNames({"n", "threads"})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The phases on their own, to see where the time goes.
void BM_ReduceToHessenberg(benchmark::State& state) {
  const Matrix a = SymmetricRandom(static_cast<std::int32_t>(state.range(0)));
  const Threads threads(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(ReduceToHessenberg(a));
}
BENCHMARK(BM_ReduceToHessenberg)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{20, 50, 100, 200, 300}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceToHessenberg)
    ->ArgNames({"n", "threads"})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FindEigenvalues(benchmark::State& state) {
  const Matrix a = SymmetricRandom(static_cast<std::int32_t>(state.range(0)));
  const Threads threads(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(FindEigenvalues(a, 0.0005, 100, 0.1));
}
BENCHMARK(BM_FindEigenvalues)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{20, 50, 100, 200, 300}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The QR cycles alone: the eigenvalue phase on the reduced matrix, whose reduction
// passes over every column (nothing below the subdiagonal), so the cycles are those
// of the whole run.
void BM_EigenCycles(benchmark::State& state) {
  const Matrix reduced = ReduceToHessenberg(SymmetricRandom(static_cast<std::int32_t>(state.range(0))));
  const Threads threads(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(FindEigenvalues(reduced, 0.0005, 100, 0.1));
}
BENCHMARK(BM_EigenCycles)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{300}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenCycles)
    ->ArgNames({"n", "threads"})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_InverseIteration(benchmark::State& state) {
  const Matrix a = SymmetricRandom(static_cast<std::int32_t>(state.range(0)));
  const EigenvalueSearch found = FindEigenvalues(a, 0.0005, 100, 0.1);
  const std::vector<std::uint32_t> seeds(static_cast<std::size_t>(found.foundCount), 1u);
  const Threads threads(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(InverseIteration(a, found, 0.0005, 100, 0.001, seeds));
  }
  state.counters["found"] = found.foundCount;
}
BENCHMARK(BM_InverseIteration)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{100, 300}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
