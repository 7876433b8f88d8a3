// The checks beside a result against the task that made it, both as the person meets
// them: the task from its button to the published grid (cmdTask_Click, Solve), the
// checks from the task's end to the text of the Checks window (FollowLastTask). On
// random matrices of order 300 and 1000 (entries
// uniform, scaled by the order); Eigen(A) at 200 and 300, since its own run
// at order 1000 takes a minute. The figures are in docs/PERFORMANCE.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "SilentDesktop.h"
#include "core/checks/ChecksView.h"
#include "core/Core.h"
#include "core/Dispatch.h"
#include "core/grids/Populate.h"
#include "core/ResultsLog.h"
#include "core/systems/Solvers.h"
#include "core/TaskRun.h"
#include "numeric/LUFactors.h"

namespace {

using namespace mxb;
using bench::SilentDesktop;

Matrix RandomMatrix(std::int32_t rows, std::int32_t cols, bool symmetric) {
  std::mt19937_64 random(20261219);
  // Scaled so that the determinant and the leading minors of order 1000 stay within
  // the range of doubles (an overflow would publish nothing, and leave nothing to check).
  const double scale = std::sqrt(3.0 / std::max(rows, cols));
  std::uniform_real_distribution<double> value(-scale, scale);
  Matrix a(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= cols; ++j) a(i, j) = value(random);
  }
  if (symmetric) {
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j < i; ++j) a(i, j) = a(j, i);
    }
  }
  return a;
}

struct Bench {
  SilentDesktop desktop;
  Core core{desktop};

  Bench(std::int32_t n, TaskId t) {
    ComputeColumnWidths(core.wb, 1275);
    core.wb.slot(FrameId::A).data = RandomMatrix(n, n, t == Task::Eigen || t == Task::Definiteness);
    core.wb.setExists(FrameId::A, true);
  }
  void Task(TaskId t) {
    cmdTask_Click(core, t);
    ClearLog(core);
  }
  // The checks from scratch, as after a first run of the task.
  void Checks() {
    core.checks.entries.clear();
    FollowLastTask(core);
  }
};

constexpr TaskId kTasks[] = {Task::Determinant, Task::Inverse, Task::AdjointByInverse,
                             Task::LUFactors,   Task::QRFactors, Task::Definiteness};

void BM_Task(benchmark::State& state) {
  const auto t = static_cast<TaskId>(state.range(0));
  Bench b(static_cast<std::int32_t>(state.range(1)), t);
  for (auto _ : state) b.Task(t);
  state.SetLabel(std::string(TaskCaption(t)));
}

void BM_Checks(benchmark::State& state) {
  const auto t = static_cast<TaskId>(state.range(0));
  Bench b(static_cast<std::int32_t>(state.range(1)), t);
  b.Task(t);
  for (auto _ : state) b.Checks();
  state.SetLabel(std::string(TaskCaption(t)));
}

void Args(benchmark::internal::Benchmark* b) {
  for (TaskId t : kTasks) {
    for (std::int64_t n : {300, 1000}) b->Args({t, n});
  }
  b->ArgNames({"task", "n"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Task)->Apply(Args);
BENCHMARK(BM_Checks)->Apply(Args);

void EigenArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"task", "n"})->Args({Task::Eigen, 200})->Args({Task::Eigen, 300})->Iterations(1)->Unit(
      benchmark::kMillisecond);
}
BENCHMARK(BM_Task)->Apply(EigenArgs);
BENCHMARK(BM_Checks)->Apply(EigenArgs);

// The one-shot solve of an order-n system and its checks.
void Solve(benchmark::State& state, bool checks) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Bench b(n, Task::Inverse);
  b.core.wb.slot(FrameId::System).data = RandomMatrix(n, n + 1, false);
  b.core.wb.setExists(FrameId::System, true);
  b.core.wb.systemMode = 0;
  SolveOneShot(b.core);
  for (auto _ : state) {
    if (checks) {
      b.Checks();
    } else {
      SolveOneShot(b.core);
    }
  }
}
void BM_SolveOneShot(benchmark::State& state) { Solve(state, false); }
void BM_SolveOneShotChecks(benchmark::State& state) { Solve(state, true); }
BENCHMARK(BM_SolveOneShot)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveOneShotChecks)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace


namespace {

// The plain loops the parts replace, one row (or column sum) after another on one
// thread: the same bits, for the comparison.
void PlainMultiplyWide(const mxb::Matrix& a, const std::vector<long double>& x, std::vector<long double>& y) {
  y.assign(static_cast<std::size_t>(a.rows()), 0.0L);
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    long double s = 0.0L;
    for (std::int32_t j = 1; j <= a.cols(); ++j) s += static_cast<long double>(a(i, j)) * x[static_cast<std::size_t>(j - 1)];
    y[static_cast<std::size_t>(i - 1)] = s;
  }
}

void PlainMultiplyWideT(const mxb::Matrix& a, const std::vector<long double>& x, std::vector<long double>& y) {
  y.assign(static_cast<std::size_t>(a.cols()), 0.0L);
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    const long double xi = x[static_cast<std::size_t>(i - 1)];
    for (std::int32_t j = 1; j <= a.cols(); ++j) y[static_cast<std::size_t>(j - 1)] += static_cast<long double>(a(i, j)) * xi;
  }
}

double PlainOneNorm(const mxb::Matrix& a) {
  std::vector<long double> sums(static_cast<std::size_t>(a.cols()), 0.0L);
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) sums[static_cast<std::size_t>(j - 1)] += std::fabs(a(i, j));
  }
  return static_cast<double>(*std::max_element(sums.begin(), sums.end()));
}

// The parts of the checks on one random matrix of order 1000: what the figures above
// are made of.
void BM_Part(benchmark::State& state) {
  using namespace mxb;
  const Matrix a = RandomMatrix(1000, 1000, false);
  std::vector<long double> x(1000, 0.5L);
  std::vector<long double> y;
  checks::UseLibraryThreads(1);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(checks::OneNorm(a)); break;
      case 1: benchmark::DoNotOptimize(checks::LargestEntry(a)); break;
      case 2: checks::MultiplyWide(a, x, y); break;
      case 3: checks::MultiplyWideT(a, x, y); break;
      case 4: benchmark::DoNotOptimize(checks::PivotsOne(a)); break;
      case 5: benchmark::DoNotOptimize(checks::ConditionOne(a)); break;
      case 6: benchmark::DoNotOptimize(checks::RoundingNoise(a)); break;
      case 7: benchmark::DoNotOptimize(LUFactors(a, true)); break;
      case 8: benchmark::DoNotOptimize(PlainOneNorm(a)); break;
      case 9: PlainMultiplyWide(a, x, y); break;
      case 10: PlainMultiplyWideT(a, x, y); break;
      default: break;
    }
  }
  static const char* const kNames[] = {"OneNorm", "LargestEntry", "MultiplyWide", "MultiplyWideT",
                                       "PivotsOne", "ConditionOne", "RoundingNoise",
                                       "LUFactors (the program's)", "OneNorm, plain loop",
                                       "MultiplyWide, plain loop", "MultiplyWideT, plain loop"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Part)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
