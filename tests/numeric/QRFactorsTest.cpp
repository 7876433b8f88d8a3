/*
 * Checks the factorization of a matrix into orthonormal columns Q and an upper triangle R, one
 * column at a time. Hand-worked cases compare both factors within a few units in the last place,
 * and one 2 by 2 case is repeated with exact equality to fix the order of rounding. The last test
 * covers columns that depend on earlier ones, where the work stops and reports the column.
 */
#include "numeric/QRFactors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// In the 2 by 2 case column 1 has norm 5, giving 0.6, 0.8. Column 2 projects onto it with 4, which
// leaves -2.4, 1.8 of norm 3, hence -0.8, 0.6. The diagonal of R is a norm, so a negative entry
// puts its sign into Q.
TEST(QRFactors, ClassicalGramSchmidt) {
  struct QRCase {
    const char* name;
    Matrix a;
    Matrix Q;
    Matrix R;
  };
  const double s = std::sqrt(2.0);
  const QRCase cases[] = {
      {"positive one by one", Rows({{4}}), Rows({{1}}), Rows({{4}})},
      {"negative one by one", Rows({{-2.5}}), Rows({{-1}}), Rows({{2.5}})},
      {"two by two", Rows({{3, 0}, {4, 5}}), Rows({{0.6, -0.8}, {0.8, 0.6}}),
       Rows({{5, 4}, {0, 3}})},
      {"three by one", Rows({{2}, {-1}, {2}}), Rows({{2.0 / 3}, {-1.0 / 3}, {2.0 / 3}}),
       Rows({{3}})},
      // Orthogonal columns: the zero projection leaves column 2 as it is.
      {"orthogonal columns", Rows({{1, 1}, {1, -1}, {0, 0}}),
       Rows({{1 / s, 1 / s}, {1 / s, -1 / s}, {0, 0}}), Rows({{s, 0}, {0, s}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRFactorsResult r = QRFactors(c.a);
    ASSERT_TRUE(r.factored);
    // Columns count from 1, which leaves 0 free to mean that none failed.
    EXPECT_EQ(r.failedColumn, 0);
    ASSERT_EQ(r.Q.rows(), c.Q.rows());
    ASSERT_EQ(r.Q.cols(), c.Q.cols());
    ASSERT_EQ(r.R.rows(), c.R.rows());
    for (std::int32_t i = 1; i <= c.Q.rows(); ++i)
      for (std::int32_t j = 1; j <= c.Q.cols(); ++j) EXPECT_DOUBLE_EQ(r.Q(i, j), c.Q(i, j));
    for (std::int32_t i = 1; i <= c.R.rows(); ++i)
      for (std::int32_t j = 1; j <= c.R.cols(); ++j) EXPECT_DOUBLE_EQ(r.R(i, j), c.R(i, j));
  }
}

TEST(QRFactors, TheExactSumsOfTheTwoByTwoCase) {
  // 3/5 and 4/5 are not exact in binary: the Q entries are what the divisions by the
  // norm give, and R(1,2) = 20 / 5 exactly.
  const QRFactorsResult r = QRFactors(Rows({{3, 0}, {4, 5}}));
  // Exact equality matters here: multiplying by a rounded 1/5 instead of dividing would give
  // 0.6000000000000001.
  EXPECT_EQ(r.Q(1, 1), 3.0 / 5.0);
  EXPECT_EQ(r.Q(2, 1), 4.0 / 5.0);
  EXPECT_EQ(r.R(1, 2), 4.0);
  EXPECT_EQ(r.R(1, 1), 5.0);
  EXPECT_EQ(r.R(2, 1), 0.0);
}

TEST(QRFactors, AColumnThatTurnsToZeroStopsIt) {
  struct FailCase {
    const char* name;
    Matrix a;
    std::int32_t column;
    // Columns before the stop keep their finished values and the rest stay zero. With a zero first
    // column, even the usable column 2 is never entered into Q.
    Matrix finishedQ;
  };
  const FailCase cases[] = {
      {"zero one by one", Rows({{0}}), 1, Rows({{0}})},
      {"dependent pair", Rows({{1, 1}, {2, 2}}), 2,
       Rows({{1 / std::sqrt(5.0), 0}, {2 / std::sqrt(5.0), 0}})},
      {"zero first column", Rows({{0, 1}, {0, 2}}), 1, Rows({{0, 0}, {0, 0}})},
      {"equal columns after an independent one", Rows({{1, 0, 0}, {0, 1, 1}, {0, 0, 0}}), 3,
       Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRFactorsResult r = QRFactors(c.a);
    EXPECT_FALSE(r.factored);
    EXPECT_EQ(r.failedColumn, c.column);
    EXPECT_EQ(r.Q, c.finishedQ);
  }
}

}  // namespace
}  // namespace mxb
