// Writing and reading a matrix file of n by n entries, in memory: the text
// conventions, the number texts and the item reader, without the disk.

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "io/MatrixFormat.h"

namespace {

mxb::Matrix RandomMatrix(std::int32_t n) {
  // The fixed seed gives the same entries on each run, so timings of two runs compare the same
  // work.
  std::mt19937_64 bits(42);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  mxb::Matrix m(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) m(i, j) = value(bits);
  }
  return m;
}

// Also supplies the reader's input, so the reading benchmark parses what the writer really
// produces.
std::string Written(const mxb::Matrix& m) {
  std::ostringstream out;
  mxb::LineWriter w(out);
  mxb::WriteMatrixBlock(w, m, false);
  return out.str();
}

void BM_WriteMatrixFile(benchmark::State& state) {
  const mxb::Matrix m = RandomMatrix(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Written(m));
  // An item is one matrix entry: at order 100 each iteration counts 100 * 100 = 10000.
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_ReadMatrixFile(benchmark::State& state) {
  // Built once, before the timed loop, so that writing is not counted as reading.
  const std::string text = Written(RandomMatrix(static_cast<std::int32_t>(state.range(0))));
  for (auto _ : state) {
    // Reading uses up a stream, so each pass needs a new one; its copy of the text is timed too.
    std::istringstream in(text);
    benchmark::DoNotOptimize(mxb::ReadMatrixFile(in));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_WriteMatrixFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMatrixFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
