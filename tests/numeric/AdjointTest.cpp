/*
 * Checks the two ways to compute an adjoint against each other and against results worked out by
 * hand. Cofactors use no division, so they also serve singular matrices and can be compared
 * exactly on small integers. The inverse method eliminates with row exchanges, gives no adjoint
 * when a pivot vanishes, and is compared within a tolerance.
 */
#include "numeric/Adjoint.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// The sizes are asserted first, because the loops index both matrices by the size of the actual
// one.
void ExpectNear(const Matrix& actual, const Matrix& expected, double tolerance) {
  ASSERT_EQ(actual.rows(), expected.rows());
  ASSERT_EQ(actual.cols(), expected.cols());
  for (std::int32_t i = 1; i <= actual.rows(); ++i) {
    for (std::int32_t j = 1; j <= actual.cols(); ++j) {
      EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "entry " << i << "," << j;
    }
  }
}

TEST(Adjoint, BothMethods) {
  struct Case {
    const char* name;
    Matrix a;
    Matrix byCofactors;               // exact
    std::optional<Matrix> byInverse;  // up to rounding; empty: not invertible
    std::int32_t exchanges;
  };
  // For 1, 2, 3, 4 the larger 3 moves up, hence one exchange; 2 and -2 tie in magnitude, hence
  // none. The singular case counts its exchange although no adjoint results.
  const Case cases[] = {
      {"1 by 1", Rows({{5}}), Rows({{1}}), Rows({{1}}), 0},
      {"1 by 1 zero", Rows({{0}}), Rows({{1}}), std::nullopt, 0},
      {"2 by 2", Rows({{1, 2}, {3, 4}}), Rows({{4, -2}, {-3, 1}}), Rows({{4, -2}, {-3, 1}}), 1},
      {"exchange", Rows({{0, 1}, {1, 0}}), Rows({{0, -1}, {-1, 0}}), Rows({{0, -1}, {-1, 0}}), 1},
      {"a tie keeps the upper row", Rows({{2, 1}, {-2, 3}}), Rows({{3, -1}, {2, 2}}),
       Rows({{3, -1}, {2, 2}}), 0},
      {"singular", Rows({{1, 2}, {2, 4}}), Rows({{4, -2}, {-2, 1}}), std::nullopt, 1},
      {"diagonal", Rows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}),
       Rows({{12, 0, 0}, {0, 8, 0}, {0, 0, 6}}), Rows({{12, 0, 0}, {0, 8, 0}, {0, 0, 6}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AdjointByCofactors(c.a), c.byCofactors);
    const AdjointByInverseResult r = AdjointByInverse(c.a);
    // An ASSERT, since the next line dereferences the result.
    ASSERT_EQ(r.adjoint.has_value(), c.byInverse.has_value());
    if (c.byInverse) ExpectNear(*r.adjoint, *c.byInverse, 1e-13);
    EXPECT_EQ(r.rowExchanges, c.exchanges);
  }
  // One exchange and pivots 1 and 1: the determinant is -1.
  EXPECT_EQ(AdjointByInverse(Rows({{0, 1}, {1, 0}})).pivotProduct, 1.0);
}

TEST(Adjoint, AZeroRowLeavesOnlyItsCofactors) {
  const Matrix adj = AdjointByCofactors(Rows({{0, 0, 0}, {1, 2, 3}, {4, 5, 7}}));
  // The cofactors of the first row's entries form the first column.
  EXPECT_NEAR(adj(1, 1), -1, 1e-14);
  // The cofactor of entry (1,2) is -(1 * 7 - 3 * 4) = 5, and transposing puts it at (2,1).
  EXPECT_NEAR(adj(2, 1), 5, 1e-14);
  EXPECT_NEAR(adj(3, 1), -3, 1e-14);
  for (std::int32_t i = 1; i <= 3; ++i) {
    // The other minors contain the zero row, so they are exactly zero.
    for (std::int32_t j = 2; j <= 3; ++j) EXPECT_EQ(adj(i, j), 0.0) << i << "," << j;
  }
}

TEST(Adjoint, TheMethodsAgreeOnMatricesThatNeedSeveralExchanges) {
  // Column magnitudes grow downwards, so the inverse method exchanges at every step.
  const Matrix a = Rows(
      {{1, 4, 2, 0, 3}, {2, -1, 5, 1, 0}, {3, 2, -2, 6, 1}, {4, 0, 1, -3, 7}, {5, 3, 0, 2, -1}});
  const AdjointByInverseResult r = AdjointByInverse(a);
  ASSERT_TRUE(r.adjoint.has_value());
  EXPECT_GT(r.rowExchanges, 1);
  ExpectNear(*r.adjoint, AdjointByCofactors(a), 1e-9);
}

}  // namespace
}  // namespace mxb
