// The three solvers on large systems, on every core. Goals: a square system of order
// 1000 by one shot under 1 s; the normal equations of 16000 equations in 100 unknowns under
// 50 ms, four times the equations about four times as long (about m n^2 / 2
// multiplications, the system read row by row); order 1000 by saved factors under
// 10 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "numeric/Systems.h"

namespace {

using namespace mxb;

Matrix RandomMatrix(std::int32_t rows, std::int32_t cols, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  Matrix m(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = value(random);
  }
  return m;
}

void OneShot(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Matrix s = RandomMatrix(n, n + 1, 1);
  for (auto _ : state) benchmark::DoNotOptimize(SolveAugmented(s));
}
BENCHMARK(OneShot)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void NormalEquationsOfTallSystems(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  const Matrix s = RandomMatrix(m, 101, 2);
  for (auto _ : state) benchmark::DoNotOptimize(SolveNormalEquations(s));
}
BENCHMARK(NormalEquationsOfTallSystems)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

void BySavedFactors(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  // Any unit lower and upper triangle will do: the work does not depend on the values.
  Matrix l = RandomMatrix(n, n, 3);
  Matrix u = RandomMatrix(n, n, 4);
  Matrix map(n, 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    map(i, 1) = n + 1 - i;
    u(i, i) = 20.0;  // well away from 0
  }
  const Matrix b = RandomMatrix(n, 1, 5);
  for (auto _ : state) benchmark::DoNotOptimize(SolveByFactors(b, l, u, map));
}
BENCHMARK(BySavedFactors)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
