// The exact routines on the sizes people bring: the determinant of a 100 by 100
// integer matrix (goal: under 0.5 s) and the inverse of Hilbert of order 20 (goal:
// under 1 s), on one core.
#include <benchmark/benchmark.h>

#include <random>

#include "exact/ExactAlgebra.h"

namespace mxb {
namespace {

// A fixed seed gives the same matrix on each run with the same standard library, so timings can be
// compared. The entries are whole numbers from -99 to 99, both ends included; the callers pass the
// seeds 1 to 4.
RationalMatrix RandomIntegers(std::int32_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-99, 99);
  RationalMatrix m(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) m(i, j) = d(gen);
  }
  return m;
}

RationalMatrix Hilbert(std::int32_t n) {
  RationalMatrix h(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    // With indices from 1 the denominator runs from 1 to 2n - 1: h(1, 1) is 1/1 and h(2, 3) is
    // 1/4, held as a fraction and not rounded to a double.
    for (std::int32_t j = 1; j <= n; ++j) h(i, j) = Rational(1, i + j - 1);
  }
  return h;
}

void BM_DeterminantIntegers(benchmark::State& state) {
  const RationalMatrix a = RandomIntegers(static_cast<std::int32_t>(state.range(0)), 1);
  // The matrix is built before the loop, so only the exact routine is timed; DoNotOptimize keeps
  // the compiler from dropping a result nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(ExactDeterminant(a));
}
BENCHMARK(BM_DeterminantIntegers)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_InverseHilbert(benchmark::State& state) {
  const RationalMatrix h = Hilbert(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExactInverse(h));
}
BENCHMARK(BM_InverseHilbert)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_InverseIntegers(benchmark::State& state) {
  const RationalMatrix a = RandomIntegers(static_cast<std::int32_t>(state.range(0)), 2);
  for (auto _ : state) benchmark::DoNotOptimize(ExactInverse(a));
}
BENCHMARK(BM_InverseIntegers)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RowEchelonIntegers(benchmark::State& state) {
  const RationalMatrix a = RandomIntegers(static_cast<std::int32_t>(state.range(0)), 3);
  for (auto _ : state) benchmark::DoNotOptimize(ExactRowEchelon(a));
}
BENCHMARK(BM_RowEchelonIntegers)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_CharacteristicIntegers(benchmark::State& state) {
  const RationalMatrix a = RandomIntegers(static_cast<std::int32_t>(state.range(0)), 4);
  for (auto _ : state) benchmark::DoNotOptimize(ExactCharacteristicPolynomial(a));
}
BENCHMARK(BM_CharacteristicIntegers)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mxb

// Stands outside both namespaces because it defines main, which has to be a global function.
BENCHMARK_MAIN();
