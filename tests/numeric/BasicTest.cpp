/*
 * Tests the elementary matrix operations on small inputs whose results are known exactly, so they
 * are compared without a tolerance. Several cases choose magnitudes near 1E16, where adding 1 is
 * lost to rounding, to pin down the order of summation as well as the sum. Others use matrices
 * that are not square to expose mixed-up row and column bounds.
 */
#include "numeric/Basic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

TEST(Basic, MatrixResultsOfAAndB) {
  struct Case {
    const char* name;
    std::function<Matrix(const Matrix&, const Matrix&)> op;
    Matrix a, b, expected;
  };
  // In the product of 1 by 2 and 2 by 3 the first entry is 1 * 1 + 2 * 4 = 9.
  const Case cases[] = {
      {"sum 1 by 1", Sum, Rows({{1.5}}), Rows({{-4}}), Rows({{-2.5}})},
      {"difference 1 by 1", Difference, Rows({{1.5}}), Rows({{-4}}), Rows({{5.5}})},
      {"product 1 by 1", Product, Rows({{1.5}}), Rows({{-4}}), Rows({{-6}})},
      {"sum 2 by 3", Sum, Rows({{1, 2, 3}, {4, 5, 6}}), Rows({{6, 5, 4}, {3, 2, 1}}),
       Rows({{7, 7, 7}, {7, 7, 7}})},
      {"difference 2 by 3", Difference, Rows({{1, 2, 3}, {4, 5, 6}}), Rows({{6, 5, 4}, {3, 2, 1}}),
       Rows({{-5, -3, -1}, {1, 3, 5}})},
      {"2 by 3 times 3 by 1", Product, Rows({{1, 2, 3}, {4, 5, 6}}), Rows({{1}, {0}, {-1}}),
       Rows({{-2}, {-2}})},
      {"1 by 2 times 2 by 3", Product, Rows({{1, 2}}), Rows({{1, 2, 3}, {4, 5, 6}}),
       Rows({{9, 12, 15}})},
      // 1E16 + 1 rounds back to 1E16, so only the order k = 1, 2, 3 gives 0 here.
      {"running sum in increasing k", Product, Rows({{1e16, 1, -1e16}}), Rows({{1}, {1}, {1}}),
       Rows({{0}})},
      {"the small term added last", Product, Rows({{1e16, -1e16, 1}}), Rows({{1}, {1}, {1}}),
       Rows({{1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact equality is what makes the order of additions visible; a tolerance scaled to 1E16
    // would hide it.
    EXPECT_EQ(c.op(c.a, c.b), c.expected);
  }
}

TEST(Basic, TraceSumsTheDiagonalFromTheTop) {
  EXPECT_EQ(Trace(Rows({{0.000000125}})), 0.000000125);
  EXPECT_EQ(Trace(Rows({{1, 0}, {0, 1}})), 2.0);
  EXPECT_EQ(Trace(Rows({{1e16, 9}, {9, 1}})), 1e16);  // 1E16 + 1 rounds to 1E16
  // From the top, 1 + 1E16 rounds to 1E16 and the last entry cancels it to 0. Summing from the
  // bottom would give 1.
  EXPECT_EQ(Trace(Rows({{1, 9, 9}, {9, 1e16, 9}, {9, 9, -1e16}})), 0.0);
}

TEST(Basic, TransposeSwapsRowsAndColumns) {
  const Matrix t = Transpose(Rows({{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(t, Rows({{1, 4}, {2, 5}, {3, 6}}));
  // Entry (3,1) exists only in the result, since the source has two rows.
  EXPECT_EQ(t(3, 1), 3.0);
  EXPECT_EQ(Transpose(Rows({{7}})), Rows({{7}}));
}

TEST(Basic, ScalarOperations) {
  EXPECT_EQ(MultiplyByScalar(Rows({{1, -2}, {0.5, 3}}), 2), Rows({{2, -4}, {1, 6}}));
  EXPECT_EQ(MultiplyByScalar(Rows({{1, -2}}), 150), Rows({{150, -300}}));
  EXPECT_EQ(MultiplyByScalar(Rows({{1, -2}}), 0), Rows({{0, -0.0}}));

  struct Shift {
    const char* name;
    Matrix a, expected;
  };
  // Only entries with equal indices change, as far as the shorter side reaches: the wide matrix
  // turns 1 and 5 into 2 and 6, and its third column stays.
  const Shift shifts[] = {
      {"wide", Rows({{1, 2, 3}, {4, 5, 6}}), Rows({{2, 2, 3}, {4, 6, 6}})},
      {"tall", Rows({{1, 2}, {3, 4}, {5, 6}}), Rows({{2, 2}, {3, 5}, {5, 6}})},
      {"square", Rows({{0, 1}, {1, 0}}), Rows({{1, 1}, {1, 1}})},
  };
  for (const Shift& s : shifts) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ShiftDiagonal(s.a, 1), s.expected);
  }
}

TEST(Basic, SymmetryIsExact) {
  struct Case {
    const char* name;
    Matrix a;
    bool symmetric;
  };
  // nextafter gives the closest double above 0.1, the smallest difference possible there, so any
  // tolerance in the comparison would fail. The case with only the last pair different catches a
  // loop that stops too early.
  const Case cases[] = {
      {"1 by 1", Rows({{5}}), true},
      {"off by 1E-10", Rows({{1, 2}, {2.0000000001, 1}}), false},
      {"off in the last bit", Rows({{1, 0.1}, {std::nextafter(0.1, 1.0), 1}}), false},
      {"3 by 3", Rows({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}}), true},
      {"only the last pair differs", Rows({{1, 2, 3}, {2, 4, 5}, {3, 6, 6}}), false},
      {"the diagonal does not matter", Rows({{1, 0}, {0, -7}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSymmetric(c.a), c.symmetric);
  }
}

}  // namespace
}  // namespace mxb
