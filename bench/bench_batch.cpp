// mxb-batch on a project with A and B of order 1000: `product inverse --format tsv`
// from reading the project to the last line of output, beside the arithmetic of the
// two tasks alone (the product and the inverse routines on the same matrices). The
// batch's goal: under twice the arithmetic. The run's two other parts on their own:
// opening the project into a fresh workbench, and the tsv output of its two results.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "batch/BatchOutput.h"
#include "batch/BatchRun.h"
#include "BenchMatrices.h"
#include "SilentDesktop.h"
#include "core/Publish.h"
#include "io/ProjectFile.h"
#include "numeric/Basic.h"
#include "numeric/Inverse.h"

namespace {

using namespace mxb;
using bench::RandomMatrix;

constexpr std::int32_t kOrder = 1000;

std::string Tsv(const Matrix& m) {
  std::string text;
  char buffer[32];
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) text += '\t';
      text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, m(i, j)).ptr);
    }
    text += '\n';
  }
  return text;
}

// The project of the benchmark, made once in a temporary folder.
struct Project {
  Matrix a = RandomMatrix(kOrder, 1);
  Matrix b = RandomMatrix(kOrder, 2);
  std::filesystem::path dir;
  std::string path;

  Project() {
    char name[] = "/tmp/mxb-bench-batch-XXXXXX";
    dir = ::mkdtemp(name);
    std::ofstream(dir / "a.tsv") << Tsv(a);
    std::ofstream(dir / "b.tsv") << Tsv(b);
    path = (dir / "work.mxb").string();
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    batch::BatchMain({"--A", (dir / "a.tsv").string(), "--B", (dir / "b.tsv").string(), "--save", path},
                     {in, out, err});
  }
  ~Project() { std::filesystem::remove_all(dir); }
};

Project& TheProject() {
  static Project p;
  return p;
}

void BM_Arithmetic(benchmark::State& state) {
  const Project& p = TheProject();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Product(p.a, p.b));
    benchmark::DoNotOptimize(Inverse(p.a));
  }
}

// An output stream that keeps nothing and counts what it was given: the run's own
// work, without the copying of forty megabytes into memory or a file, which is the
// system's (BM_BatchProductInverseTsvToFile has it).
class Discard : public std::streambuf {
 public:
  std::streamsize bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += n;
    return n;
  }
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
};

template <class Out>
void RunBatch(benchmark::State& state, const Project& p, Out& out) {
  std::istringstream in;
  std::ostringstream err;
  const int status = batch::BatchMain({p.path, "product", "inverse", "--format", "tsv"}, {in, out, err});
  if (status != batch::kDone) state.SkipWithError(err.str().c_str());
}

void BM_BatchProductInverseTsv(benchmark::State& state) {
  const Project& p = TheProject();
  for (auto _ : state) {
    Discard sink;
    std::ostream out(&sink);
    RunBatch(state, p, out);
    benchmark::DoNotOptimize(sink.bytes);
  }
}

// The same with the output into a file of the temporary folder, as `> out.tsv` has it.
void BM_BatchProductInverseTsvToFile(benchmark::State& state) {
  const Project& p = TheProject();
  for (auto _ : state) {
    std::ofstream out(p.dir / "out.tsv", std::ios::binary);
    RunBatch(state, p, out);
  }
}

void BM_OpenProject(benchmark::State& state) {
  const Project& p = TheProject();
  for (auto _ : state) {
    bench::SilentDesktop desktop;
    Core core(desktop);
    if (!ReadProject(core, p.path)) state.SkipWithError("the project could not be read");
    benchmark::DoNotOptimize(core.wb.slot(FrameId::B).data.data());
  }
}

void BM_TsvOfProductAndInverse(benchmark::State& state) {
  const Project& p = TheProject();
  bench::SilentDesktop desktop;
  Core core(desktop);
  PublishMatrix(core, FrameId::Product, Product(p.a, p.b));
  PublishMatrix(core, FrameId::Inverse, *Inverse(p.a).inverse);
  for (auto _ : state) {
    Discard sink;
    std::ostream out(&sink);
    batch::WriteWorkbench(out, core, batch::OutputForm::Tsv, {}, false);
    benchmark::DoNotOptimize(sink.bytes);
  }
}

BENCHMARK(BM_Arithmetic)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TsvOfProductAndInverse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BatchProductInverseTsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BatchProductInverseTsvToFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
