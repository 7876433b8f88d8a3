// The long routines report their steps from the calling thread only, in one rising
// range, also while a team of threads does the arithmetic, and stop at the report
// where the person cancels: nothing runs on after it, and nothing escapes a team.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "numeric/Adjoint.h"
#include "numeric/Basic.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/Progress.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"
#include "numeric/Threads.h"

namespace mxb {
namespace {

Matrix Random(std::int32_t m, std::int32_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  Matrix a(m, n);
  for (std::int32_t i = 1; i <= m; ++i)
    for (std::int32_t j = 1; j <= n; ++j) a(i, j) = unit(random);
  return a;
}

struct Sink : ProgressSink {
  std::vector<double> reports;
  std::vector<std::thread::id> threads;
  std::size_t cancelAt = 0;  // 0: never
  bool Advance(double fraction) override {
    reports.push_back(fraction);
    threads.push_back(std::this_thread::get_id());
    return cancelAt == 0 || reports.size() < cancelAt;
  }
};

struct Routine {
  const char* name;
  std::function<void()> run;
};

// Sizes where the updates run on a team when every core may be used.
const Matrix kA = Random(400, 400, 1);
const Matrix kB = Random(400, 400, 2);
const Matrix kTall = Random(500, 301, 3);
const Matrix kSmall = Random(40, 40, 4);

const Routine kRoutines[] = {
    {"product", [] { Product(kA, kB); }},
    {"determinant", [] { Determinant(kA); }},
    {"LU factors", [] { LUFactors(kA, true); }},
    {"inverse", [] { Inverse(kA); }},
    {"adjoint by inverse", [] { AdjointByInverse(kA); }},
    {"adjoint by cofactors", [] { AdjointByCofactors(kSmall); }},
    {"QR factors", [] { QRFactors(kTall); }},
    {"normal equations", [] { NormalEquations(kTall); }},
};

TEST(Cancel, ReportsComeFromTheCallingThreadInOneRisingRange) {
  for (int threads : {1, 0}) {
    SetThreadLimit(threads);
    for (const Routine& r : kRoutines) {
      SCOPED_TRACE(r.name);
      Sink sink;
      {
        ProgressScope scope(&sink);
        r.run();
      }
      ASSERT_FALSE(sink.reports.empty());
      EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
      EXPECT_EQ(sink.reports.back(), 1.0);
      EXPECT_TRUE(std::all_of(sink.threads.begin(), sink.threads.end(),
                              [](std::thread::id id) { return id == std::this_thread::get_id(); }));
    }
  }
  SetThreadLimit(0);
}

TEST(Cancel, StopsAtTheFirstAMiddleAndTheLastReport) {
  for (int threads : {1, 0}) {
    SetThreadLimit(threads);
    for (const Routine& r : kRoutines) {
      SCOPED_TRACE(r.name);
      Sink count;
      {
        ProgressScope scope(&count);
        r.run();
      }
      const std::size_t total = count.reports.size();
      for (std::size_t at : {std::size_t{1}, (total + 1) / 2, total}) {
        Sink sink;
        sink.cancelAt = at;
        ProgressScope scope(&sink);
        EXPECT_THROW(r.run(), TaskCancelled) << "cancelled at report " << at << " of " << total;
        EXPECT_EQ(sink.reports.size(), at) << "nothing is reported after the cancel";
      }
    }
  }
  SetThreadLimit(0);
}

}  // namespace
}  // namespace mxb
