// Every core against one thread, in pairs: each routine runs on one thread and on
// every core right after each other, the two in turn first, over and over, with the
// routines taking turns too, so that both sides of a pair meet the same machine. On a
// machine that others keep busy (bench/under-load) the medians of separate runs drift
// by a fifth from one minute to the next, more than the teams gain or lose there;
// the ratio within a pair does not drift with them. For each routine and order:
// the medians of both sides, the median of the pairs' ratios (every core / one
// thread), the middle half of those ratios, and how many pairs every core won.
// With --library, OpenBLAS's dgemm, dgetrf and dgesv take their turns beside them, on
// its own threads (one, or every core). They are not in the run by default: on the
// loaded machine OpenBLAS's every-core side takes a second or more where one thread
// takes milliseconds, and its spinning threads stay in the one-minute load average,
// which the program's teams then rightly take for other work.
//
//   ./build/bench/bench_pairs [--pairs=N] [--filter=REGEX] [--library]
//   bench/under-load ./build/bench/bench_pairs
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "BenchMatrices.h"
#include "LibraryRoutines.h"
#include "numeric/Adjoint.h"
#include "numeric/Basic.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"
#include "numeric/Threads.h"

namespace {

using namespace mxb;
using bench::RandomMatrix;

struct Routine {
  std::string name;
  std::function<void()> run;
  bool library = false;  // OpenBLAS's
  int calls = 1;  // per side of a pair, so that a side lasts some tens of milliseconds
  std::vector<double> one, all, ratios;
};

template <class T>
void Keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

}  // namespace

extern "C" int blas_thread_shutdown_();

namespace {

// threads 0: every core, for the program's teams and OpenBLAS's alike. A side begins
// with a call that is not timed: on a virtual machine the cores left idle while the
// other side ran on one thread take milliseconds to come back, which would be
// counted against every core (on a quiet machine the first call on every core after
// a tenth of a second on one took twice as long as the next). OpenBLAS's team spins
// for about a tenth of a second after each call, which the program's teams would take
// for other work: it is ended after its side.
double Seconds(Routine& r, int threads) {
  SetThreadLimit(threads);
  const bool team = r.library && threads != 1;
  if (team) openblas_set_num_threads(threads == 0 ? Cores() : threads);
  r.run();
  const auto from = std::chrono::steady_clock::now();
  for (int c = 0; c < r.calls; ++c) r.run();
  const auto to = std::chrono::steady_clock::now();
  if (team) {
    openblas_set_num_threads(1);
    blas_thread_shutdown_();
  }
  return std::chrono::duration<double>(to - from).count() / r.calls;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 20;
  std::string filter = ".*";
  bool library = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      pairs = std::max(1, std::atoi(argv[i] + 8));
    } else if (std::strncmp(argv[i], "--filter=", 9) == 0) {
      filter = argv[i] + 9;
    } else if (std::strcmp(argv[i], "--library") == 0) {
      library = true;
    } else {
      std::fprintf(stderr, "usage: %s [--pairs=N] [--filter=REGEX] [--library]\n", argv[0]);
      return 2;
    }
  }
  const std::regex wanted(filter);

  // The inputs of bench_fast, the same seeds.
  std::vector<Routine> routines;
  const auto add = [&routines](std::string name, std::function<void()> run, bool fromLibrary = false) {
    Routine r;
    r.name = std::move(name);
    r.run = std::move(run);
    r.library = fromLibrary;
    routines.push_back(std::move(r));
  };
  std::vector<Matrix> inputs;
  inputs.reserve(64);
  for (const std::int32_t n : {500, 1000}) {
    const std::string at = "/" + std::to_string(n);
    const Matrix& ab = inputs.emplace_back(RandomMatrix(n, n, 1));
    const Matrix& b = inputs.emplace_back(RandomMatrix(n, n, 2));
    const Matrix& d = inputs.emplace_back(RandomMatrix(n, n, 3));
    const Matrix& inv = inputs.emplace_back(RandomMatrix(n, n, 4));
    const Matrix& qr = inputs.emplace_back(RandomMatrix(n, n, 5));
    const Matrix& ls = inputs.emplace_back(RandomMatrix(2 * n, n + 1, 6));
    const Matrix& adj = inputs.emplace_back(RandomMatrix(n, n, 7));
    const Matrix& sys = inputs.emplace_back(RandomMatrix(n, n + 1, 8));
    add("Product" + at, [&ab, &b] { Keep(Product(ab, b)); });
    add("Determinant" + at, [&d] { Keep(Determinant(d)); });
    add("LUFactors" + at, [&d] { Keep(LUFactors(d, true)); });
    add("Inverse" + at, [&inv] { Keep(Inverse(inv)); });
    add("AdjointByInverse" + at, [&adj] { Keep(AdjointByInverse(adj)); });
    add("QRFactors" + at, [&qr] { Keep(QRFactors(qr)); });
    add("SolveAugmented" + at, [&sys] { Keep(SolveAugmented(sys)); });
    add("SolveNormalEquations" + at, [&ls] { Keep(SolveNormalEquations(ls)); });
    // OpenBLAS on the same matrices, read as column-major (the transpose, which
    // costs it the same); the copies the routines above make of their input are made
    // here too.
    add("dgemm" + at, [&ab, &b] {
      Matrix c(ab.rows(), b.cols());
      const int m = ab.rows();
      const double one = 1.0;
      const double zero = 0.0;
      dgemm_("N", "N", &m, &m, &m, &one, b.data(), &m, ab.data(), &m, &zero, c.data(), &m);
      Keep(c);
    }, true);
    add("dgetrf" + at, [&d] {
      Matrix w = d;
      const int m = d.rows();
      std::vector<int> pivots(static_cast<std::size_t>(m));
      int info = 0;
      dgetrf_(&m, &m, w.data(), &m, pivots.data(), &info);
      Keep(w);
    }, true);
    add("dgesv" + at, [&sys] {
      // The coefficients column by column, the right-hand side beside them.
      const int m = sys.rows();
      std::vector<double> w(static_cast<std::size_t>(m) * m);
      std::vector<double> x(static_cast<std::size_t>(m));
      for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) w[static_cast<std::size_t>(j - 1) * m + (i - 1)] = sys(i, j);
      for (int i = 1; i <= m; ++i) x[static_cast<std::size_t>(i - 1)] = sys(i, m + 1);
      std::vector<int> pivots(static_cast<std::size_t>(m));
      const int one = 1;
      int info = 0;
      dgesv_(&m, &one, w.data(), &m, pivots.data(), x.data(), &m, &info);
      Keep(x);
    }, true);
  }
  std::erase_if(routines,
                [&](const Routine& r) { return (r.library && !library) || !std::regex_search(r.name, wanted); });
  if (routines.empty()) {
    std::fprintf(stderr, "no routine matches %s\n", filter.c_str());
    return 2;
  }

  // As many calls a side as make 40 ms on one thread.
  for (Routine& r : routines) r.calls = std::clamp(static_cast<int>(0.04 / Seconds(r, 1)), 1, 50);
  for (int p = 0; p < pairs; ++p) {
    for (Routine& r : routines) {
      double one = 0.0;
      double all = 0.0;
      if (p % 2 == 0) {
        one = Seconds(r, 1);
        all = Seconds(r, 0);
      } else {
        all = Seconds(r, 0);
        one = Seconds(r, 1);
      }
      r.one.push_back(one);
      r.all.push_back(all);
      r.ratios.push_back(all / one);
    }
  }
  SetThreadLimit(0);

  std::printf("%-28s %10s %10s %8s %15s %6s\n", "routine", "one ms", "every ms", "ratio", "middle half", "won");
  for (const Routine& r : routines) {
    const auto won = std::count_if(r.ratios.begin(), r.ratios.end(), [](double x) { return x < 1.0; });
    std::printf("%-28s %10.2f %10.2f %8.3f %7.3f-%-7.3f %3ld/%d\n", r.name.c_str(), 1e3 * Median(r.one),
                1e3 * Median(r.all), Median(r.ratios), Quantile(r.ratios, 0.25), Quantile(r.ratios, 0.75),
                static_cast<long>(won), pairs);
  }
  return 0;
}
