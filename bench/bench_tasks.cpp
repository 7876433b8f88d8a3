// The numeric routines of the heavier tasks on random matrices: the product, the
// inverse and the determinant at n = 100, 300 and 1000, the adjoint by cofactors (n^2
// determinants of order n - 1) at n = 20, 40 and 80. The routines compute in the order
// their formulas are written, operation by operation; these figures are the base a
// faster kernel has to beat with bit-identical results.
#include <benchmark/benchmark.h>

#include "BenchMatrices.h"
#include "numeric/Adjoint.h"
#include "numeric/Basic.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"

namespace {

using namespace mxb;
using bench::RandomMatrix;

// The n = 1000 cases take seconds each: a few iterations say enough.
void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> orders) {
  for (std::int64_t n : orders) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

void BM_Product(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Matrix a = RandomMatrix(n, 1);
  const Matrix b = RandomMatrix(n, 2);
  for (auto _ : state) benchmark::DoNotOptimize(Product(a, b));
}

void BM_Inverse(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Matrix a = RandomMatrix(n, 3);
  for (auto _ : state) benchmark::DoNotOptimize(Inverse(a));
}

void BM_Determinant(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Matrix a = RandomMatrix(n, 4);
  for (auto _ : state) benchmark::DoNotOptimize(Determinant(a));
}

void BM_AdjointByCofactors(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Matrix a = RandomMatrix(n, 5);
  for (auto _ : state) benchmark::DoNotOptimize(AdjointByCofactors(a));
}

BENCHMARK(BM_Product)->Apply([](auto* b) { Sizes(b, {100, 300}); });
BENCHMARK(BM_Product)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Inverse)->Apply([](auto* b) { Sizes(b, {100, 300}); });
BENCHMARK(BM_Inverse)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Determinant)->Apply([](auto* b) { Sizes(b, {100, 300}); });
BENCHMARK(BM_Determinant)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AdjointByCofactors)->Apply([](auto* b) { Sizes(b, {20, 40}); });
BENCHMARK(BM_AdjointByCofactors)->Arg(80)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
