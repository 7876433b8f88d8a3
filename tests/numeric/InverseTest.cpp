/*
 * Checks the inverse and the record of which row served as pivot in which step. Small matrices
 * with exact answers pin down the pivot choice, a matrix of determinant 1 checks the numbers
 * within a tolerance, and singular ones show where the steps stop. Each result carries an optional
 * inverse, which is tested before it is dereferenced, and step records that stay readable after a
 * failure.
 */
#include "numeric/Inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/Basic.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

TEST(Inverse, PivotRowsAreTrackedNotExchanged) {
  struct Case {
    const char* name;
    Matrix a;
    // In the cyclic case column 1 has its only nonzero in row 3, column 2 in row 1 and column 3 in
    // row 2, hence 3, 1, 2.
    std::vector<std::int32_t> stepRow;  // the pivot row of each step, from step 1
    Matrix expected;                    // exact
  };
  const Case cases[] = {
      {"1 by 1", Rows({{3}}), {1}, Rows({{1.0 / 3.0}})},
      {"1 by 1 negative", Rows({{-0.25}}), {1}, Rows({{-4}})},
      {"second row first", Rows({{0, 1}, {1, 0}}), {2, 1}, Rows({{0, 1}, {1, 0}})},
      {"a tie keeps the first row",
       Rows({{2, 1}, {-2, 3}}),
       {1, 2},
       Rows({{0.375, -0.125}, {0.25, 0.25}})},
      {"diagonal", Rows({{2, 0}, {0, 4}}), {1, 2}, Rows({{0.5, 0}, {0, 0.25}})},
      {"cyclic",
       Rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}),
       {3, 1, 2},
       Rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InverseResult r = Inverse(c.a);
    ASSERT_TRUE(r.inverse.has_value());
    EXPECT_EQ(*r.inverse, c.expected);
    // Steps count from 1, so slot 0 of stepRow is left out of the comparison.
    const std::vector<std::int32_t> steps(r.stepRow.begin() + 1, r.stepRow.end());
    EXPECT_EQ(steps, c.stepRow);
    for (std::size_t k = 1; k < r.stepRow.size(); ++k) {
      // rowStep is the inverse mapping of stepRow: with stepRow[1] = 3, rowStep[3] must be 1.
      EXPECT_EQ(r.rowStep[static_cast<std::size_t>(r.stepRow[k])], static_cast<std::int32_t>(k));
    }
  }
}

TEST(Inverse, TimesTheMatrixGivesTheIdentity) {
  // The determinant is -24 + 40 - 15 = 1, so the exact inverse has whole entries.
  const Matrix a = Rows({{1, 2, 3}, {0, 1, 4}, {5, 6, 0}});
  const InverseResult r = Inverse(a);
  ASSERT_TRUE(r.inverse.has_value());
  const Matrix exact = Rows({{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}});
  const Matrix p = Product(a, *r.inverse);
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) {
      EXPECT_NEAR(r.inverse->operator()(i, j), exact(i, j), 1e-12) << i << "," << j;
      EXPECT_NEAR(p(i, j), i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
  }
}

TEST(Inverse, AColumnWithoutAFreeNonzeroEntryIsNotInvertible) {
  struct Case {
    const char* name;
    Matrix a;
    std::int32_t failingStep;  // the steps before it found their pivot rows
  };
  const Case cases[] = {
      {"zero", Rows({{0}}), 1},
      {"dependent rows", Rows({{1, 2}, {2, 4}}), 2},
      {"zero column", Rows({{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InverseResult r = Inverse(c.a);
    EXPECT_FALSE(r.inverse.has_value());
    for (std::int32_t k = 1; k < c.failingStep; ++k)
      EXPECT_NE(r.stepRow[static_cast<std::size_t>(k)], 0);
    // Row 0 marks a step without a pivot. For the dependent rows, step 1 leaves 2 - 0.5 * 4 = 0 in
    // row 1, so step 2 finds nothing.
    EXPECT_EQ(r.stepRow[static_cast<std::size_t>(c.failingStep)], 0);
  }
  // In the dependent rows, magnitude 2 beats 1: row 2 served in step 1.
  EXPECT_EQ(Inverse(Rows({{1, 2}, {2, 4}})).stepRow[1], 2);
}

TEST(Inverse, NoToleranceForNearlySingularMatrices) {
  // Singular in exact arithmetic, not after rounding: huge entries, but an inverse.
  const InverseResult r = Inverse(Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  ASSERT_TRUE(r.inverse.has_value());
  EXPECT_GT(std::fabs((*r.inverse)(1, 1)), 1e12);
}

}  // namespace
}  // namespace mxb
