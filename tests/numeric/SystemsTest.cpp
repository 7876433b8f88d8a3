#include "numeric/Systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "numeric/Progress.h"
#include "numeric/Threads.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

std::vector<double> Entries(const Matrix& list) {
  std::vector<double> v;
  for (std::int32_t i = 1; i <= list.rows(); ++i) v.push_back(list(i, 1));
  return v;
}

struct SystemCase {
  const char* name;
  Matrix s;
  SystemVerdict verdict;
  std::int32_t failedRow;
  std::vector<double> x;  // exactly, in the order the arithmetic produces them
};

void Expect(const SystemCase& c, const SystemSolution& r) {
  EXPECT_EQ(r.verdict, c.verdict);
  EXPECT_EQ(r.failedRow, c.failedRow);
  EXPECT_EQ(Entries(r.x), c.x);
}

TEST(SolveAugmented, EliminatesAndJudgesTheLowestZeroPivot) {
  const SystemCase cases[] = {
      {"x1 + x2 = 3, x1 - x2 = 1", Rows({{1, 1, 3}, {1, -1, 1}}), SystemVerdict::Solved, 0,
       {2, 1}},
      {"zero pivot is exchanged away", Rows({{0, 1, 1}, {1, 0, 2}}), SystemVerdict::Solved, 0,
       {2, 1}},
      // Exchanging the tied rows would give x1 = -0.22352941176470592.
      {"tie keeps the upper row", Rows({{1, 0.8, 0.2}, {-1, 0.9, 0.7}}), SystemVerdict::Solved, 0,
       {(0.2 - (0.7 + 0.2) / (0.9 + 0.8) * 0.8) / 1, (0.7 + 0.2) / (0.9 + 0.8)}},
      {"dependent pair", Rows({{1, 1, 2}, {2, 2, 4}}), SystemVerdict::Dependent, 2, {0, 0}},
      {"inconsistent pair", Rows({{1, 1, 2}, {2, 2, 5}}), SystemVerdict::Inconsistent, 2, {0, 0}},
      {"0 x1 = 0", Rows({{0, 0}}), SystemVerdict::Dependent, 1, {0}},
      {"0 x1 = 1", Rows({{0, 1}}), SystemVerdict::Inconsistent, 1, {0}},
      // Column 1 is all zeros and is skipped; rows 2 and 3 are exchanged for column 2;
      // row 1 is then tested with x2 = 1 and x3 = 2 found below it.
      {"skipped column, equation holds", Rows({{0, 1, 0, 1}, {0, 0, 1, 2}, {0, 1, 1, 3}}),
       SystemVerdict::Dependent, 1, {0, 1, 2}},
      {"skipped column, equation fails", Rows({{0, 1, 0, 5}, {0, 0, 1, 2}, {0, 1, 1, 3}}),
       SystemVerdict::Inconsistent, 1, {0, 1, 2}},
      // Row 1 says 0 = 1, but only the lowest zero pivot (row 2: 0 = 0) is judged.
      {"only the lowest zero pivot counts", Rows({{0, 0, 1}, {0, 0, 0}}),
       SystemVerdict::Dependent, 2, {0, 0}},
      {"tiny pivot serves", Rows({{1e-300, 0, 1e-300}, {0, 2, 4}}), SystemVerdict::Solved, 0,
       {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix before = c.s;
    Expect(c, SolveAugmented(c.s));
    EXPECT_EQ(c.s, before);
  }
}

struct FactorCase {
  const char* name;
  Matrix l, u, map, b;
  SystemVerdict verdict;
  std::int32_t failedRow;
  std::vector<double> x;
};

TEST(SolveByFactors, PermutesSubstitutesAndJudgesZerosOnU) {
  // A = rows (2, 1) and (4, 3) factored with pivoting; and the singular (1, 2), (2, 4).
  const Matrix l = Rows({{1, 0}, {0.5, 1}});
  const Matrix u = Rows({{4, 3}, {0, -0.5}});
  const Matrix map = Rows({{2}, {1}});
  const Matrix singularU = Rows({{2, 4}, {0, 0}});
  const FactorCase cases[] = {
      {"b = (3, 7)", l, u, map, Rows({{3}, {7}}), SystemVerdict::Solved, 0, {1, 1}},
      {"b = (1, 0)", l, u, map, Rows({{1}, {0}}), SystemVerdict::Solved, 0, {1.5, -2}},
      {"the map is rounded to whole rows", l, u, Rows({{1.6}, {1.2}}), Rows({{3}, {7}}),
       SystemVerdict::Solved, 0, {1, 1}},
      {"the diagonal of L is not read", Rows({{7, 0}, {0.5, 7}}), u, map, Rows({{3}, {7}}),
       SystemVerdict::Solved, 0, {1, 1}},
      // y = (2, 0): the zero row of U holds with t = 0.
      {"singular, dependent", l, singularU, map, Rows({{1}, {2}}), SystemVerdict::Dependent, 2,
       {2, 0}},
      // y = (3, -0.5): 0 = -0.5 fails.
      {"singular, inconsistent", l, singularU, map, Rows({{1}, {3}}),
       SystemVerdict::Inconsistent, 2, {3, -0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemSolution r = SolveByFactors(c.b, c.l, c.u, c.map);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.failedRow, c.failedRow);
    EXPECT_EQ(Entries(r.x), c.x);
  }
}

TEST(NormalEquations, AreBuiltSymmetricWithTheRightHandSideLast) {
  EXPECT_EQ(NormalEquations(Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}})),
            Rows({{2, 1, 5}, {1, 2, 6}}));
  EXPECT_EQ(NormalEquations(Rows({{1, 2, 3}})), Rows({{1, 2, 3}, {2, 4, 6}}));
}

TEST(NormalEquations, AddEachSumInIncreasingRows) {
  // Entries of many magnitudes, so that another order of addition rounds differently.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  Matrix s(60, 6);
  for (std::int32_t k = 1; k <= s.rows(); ++k) {
    for (std::int32_t j = 1; j <= s.cols(); ++j) {
      s(k, j) = std::ldexp(mantissa(random), exponent(random));
    }
  }
  // The sums as written: one entry at a time, k from 1 to m.
  const std::int32_t n = s.cols() - 1;
  Matrix expected(n, s.cols());
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= s.cols(); ++j) {
      const std::int32_t column = j <= n ? j : s.cols();
      double v = 0.0;
      for (std::int32_t k = 1; k <= s.rows(); ++k) v = v + s(k, i) * s(k, column);
      expected(i, j) = v;
    }
  }
  std::vector<double> reversed;  // the same sums from the bottom up differ somewhere
  for (std::int32_t i = 1; i <= n; ++i) {
    double v = 0.0;
    for (std::int32_t k = s.rows(); k >= 1; --k) v = v + s(k, i) * s(k, s.cols());
    reversed.push_back(v);
  }
  std::vector<double> forward;
  for (std::int32_t i = 1; i <= n; ++i) forward.push_back(expected(i, s.cols()));
  ASSERT_NE(reversed, forward) << "the entries do not show the order of addition";

  EXPECT_EQ(NormalEquations(s), expected);
}

TEST(SolveNormalEquations, SolvesTheLeastSquaresProblem) {
  const SystemCase cases[] = {
      // Normal equations (2, 1 | 5) and (1, 2 | 6): x2 = 3.5 / 1.5, x1 = (5 - x2) / 2.
      {"x1 = 1, x2 = 2, x1 + x2 = 4", Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}),
       SystemVerdict::Solved, 0, {(5 - 3.5 / 1.5) / 2, 3.5 / 1.5}},
      {"x = 2, x = 4", Rows({{1, 2}, {1, 4}}), SystemVerdict::Solved, 0, {3}},
      // Normal equations (5, 1 | 6) and (1, 2 | 3); the last digit shows the rounding.
      {"square system", Rows({{2, 1, 3}, {1, -1, 0}}), SystemVerdict::Solved, 0,
       {(6 - (3 - 0.2 * 6) / (2 - 0.2 * 1) * 1) / 5, (3 - 0.2 * 6) / (2 - 0.2 * 1)}},
      {"dependent triple", Rows({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), SystemVerdict::Dependent, 2,
       {0, 0}},
      {"zero column", Rows({{0, 1}, {0, 2}}), SystemVerdict::Dependent, 1, {0}},
      // The columns are dependent (0.45 = 0.9 * 0.5, 0.81 = 0.9 * 0.9), but rounding
      // leaves a nonzero right-hand side beside the exact zero pivot.
      {"rounding makes it inconsistent", Rows({{0.5, 0.45, 2}, {0.5, 0.45, 2}, {0.9, 0.81, 8}}),
       SystemVerdict::Inconsistent, 2, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemSolution r = SolveNormalEquations(c.s);
    Expect(c, r);
    EXPECT_EQ(r.x.rows(), c.s.cols() - 1) << "one entry per unknown, not per equation";
  }
}

// Records every report, so the progress of a whole solve can be read.
struct RecordingSink : ProgressSink {
  std::vector<double> reports;
  bool Advance(double fraction) override {
    reports.push_back(fraction);
    return true;
  }
};

TEST(SolveNormalEquations, ReportsItsProgressInOneRisingRange) {
  Matrix s(40, 4);
  for (std::int32_t k = 1; k <= 40; ++k) {
    for (std::int32_t j = 1; j <= 4; ++j) s(k, j) = k == j ? 2.0 : 1.0 / (k + j);
  }
  RecordingSink sink;
  {
    ProgressScope scope(&sink);
    ASSERT_EQ(SolveNormalEquations(s).verdict, SystemVerdict::Solved);
  }
  // The build reports its blocks of rows (one here), then come the 2 elimination
  // steps of the 3 by 4 normal equations.
  ASSERT_GE(sink.reports.size(), 3u);
  EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
  EXPECT_GT(sink.reports.front(), 0.0);
  EXPECT_LT(sink.reports[sink.reports.size() - 3], 1.0) << "the build is not the whole task";
  EXPECT_EQ(sink.reports.back(), 1.0);
}

// Stops the computation at its report number `stopAt` (0: never).
struct StoppingSink : ProgressSink {
  int stopAt = 0;
  int reports = 0;
  double last = 0.0;
  bool Advance(double fraction) override {
    ++reports;
    last = fraction;
    return reports != stopAt;
  }
};

// The one-shot and least-squares solutions eliminate in blocks; from the first step,
// a middle one and the last, a cancel stops them, and uncancelled they end at 1. The
// normal equations are formed in blocks as wide as the team the load leaves, so the
// load is pinned: the runs must make the same reports.
TEST(Solvers, LargeSystemsReportToTheEndAndStopWhenCancelled) {
  AssumeFreeCores(Cores());
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Matrix square(150, 151), tall(300, 151);
  for (Matrix* m : {&square, &tall})
    for (std::int32_t i = 1; i <= m->rows(); ++i)
      for (std::int32_t j = 1; j <= m->cols(); ++j) (*m)(i, j) = value(random);
  struct Solver {
    const char* name;
    std::function<SystemSolution()> run;
  };
  const Solver solvers[] = {{"one-shot", [&] { return SolveAugmented(square); }},
                            {"least squares", [&] { return SolveNormalEquations(tall); }}};
  for (const Solver& solver : solvers) {
    StoppingSink whole;
    {
      ProgressScope scope(&whole);
      EXPECT_EQ(solver.run().verdict, SystemVerdict::Solved) << solver.name;
    }
    EXPECT_EQ(whole.last, 1.0) << solver.name;
    ASSERT_GE(whole.reports, 3) << solver.name;
    for (int at : {1, whole.reports / 2, whole.reports}) {
      StoppingSink sink;
      sink.stopAt = at;
      ProgressScope scope(&sink);
      EXPECT_THROW(solver.run(), TaskCancelled) << solver.name << ", cancelled at report " << at;
    }
  }
  AssumeFreeCores(0);
}

}  // namespace
}  // namespace mxb
