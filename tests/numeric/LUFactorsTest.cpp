/*
 * Checks the factorization of a matrix into L and U, with the row order kept as a one-column map.
 * Tables of hand-worked cases compare factors, map, exchange count and step count exactly, and a 4
 * by 4 case multiplies the factors back and compares them with the permuted matrix. The failure
 * cases look at what is left in the result when a zero pivot stops the elimination. Two small
 * helpers build the maps and form the products.
 */
#include "numeric/LUFactors.h"

#include <gtest/gtest.h>

#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Builds an n by 1 matrix, the shape in which the row map is returned; entries are stored from row
// 1 on.
Matrix Column(std::initializer_list<double> entries) {
  Matrix m(static_cast<std::int32_t>(entries.size()), 1);
  std::int32_t i = 1;
  for (double v : entries) m(i++, 1) = v;
  return m;
}

// A plain triple loop, so the check does not lean on the library's own product. It adds onto p
// directly and so needs a new Matrix to start at zero.
Matrix Product(const Matrix& x, const Matrix& y) {
  Matrix p(x.rows(), y.cols());
  for (std::int32_t i = 1; i <= x.rows(); ++i)
    for (std::int32_t j = 1; j <= y.cols(); ++j)
      for (std::int32_t k = 1; k <= x.cols(); ++k) p(i, j) = p(i, j) + x(i, k) * y(k, j);
  return p;
}

struct LUCase {
  const char* name;
  Matrix a;
  bool pivoting;
  Matrix L;
  Matrix U;
  // Entry i is the row of a that ends up as row i: 3, 1, 2 means that old row 3 is now on top.
  Matrix map;
  std::int32_t exchanges;
};

// A zero pivot does not fail by itself: when the entries below it are zero too, the step has
// nothing to eliminate and the factorization goes on, with or without pivoting.
TEST(LUFactors, FactorsWithAndWithoutPivoting) {
  const LUCase cases[] = {
      {"one by one", Rows({{-3}}), true, Rows({{1}}), Rows({{-3}}), Column({1}), 0},
      {"exchange with pivoting", Rows({{0, 1}, {1, 0}}), true, Rows({{1, 0}, {0, 1}}),
       Rows({{1, 0}, {0, 1}}), Column({2, 1}), 1},
      {"zero column without pivoting passes", Rows({{0, 1}, {0, 2}}), false,
       Rows({{1, 0}, {0, 1}}), Rows({{0, 1}, {0, 2}}), Column({1, 2}), 0},
      {"zero column with pivoting passes too", Rows({{0, 1}, {0, 2}}), true,
       Rows({{1, 0}, {0, 1}}), Rows({{0, 1}, {0, 2}}), Column({1, 2}), 0},
      {"a tie keeps the upper row", Rows({{1, 2}, {-1, 5}}), true, Rows({{1, 0}, {-1, 1}}),
       Rows({{1, 2}, {0, 7}}), Column({1, 2}), 0},
      {"no pivoting keeps a smaller pivot", Rows({{1, 2}, {4, 5}}), false,
       Rows({{1, 0}, {4, 1}}), Rows({{1, 2}, {0, -3}}), Column({1, 2}), 0},
      {"pivoting takes the larger one", Rows({{1, 2}, {4, 5}}), true,
       Rows({{1, 0}, {0.25, 1}}), Rows({{4, 5}, {0, 0.75}}), Column({2, 1}), 1},
      // Row 3 wins column 1, then row 3 (the old row 1) wins column 2: its multiplier
      // 0.5 travels with it from row 3 to row 2.
      {"multipliers move with their rows", Rows({{2, 4, 1}, {0, 1, 1}, {4, 2, 0}}), true,
       Rows({{1, 0, 0}, {0.5, 1, 0}, {0, 1.0 / 3.0, 1}}),
       Rows({{4, 2, 0}, {0, 3, 1}, {0, 0, 1 - 1.0 / 3.0}}), Column({3, 1, 2}), 2},
      {"three by two", Rows({{1, 2}, {3, 4}, {5, 6}}), false,
       Rows({{1, 0, 0}, {3, 1, 0}, {5, 2, 1}}), Rows({{1, 2}, {0, -2}, {0, 0}}),
       Column({1, 2, 3}), 0},
      {"two by three", Rows({{2, 1, 3}, {4, 1, 1}}), false, Rows({{1, 0}, {2, 1}}),
       Rows({{2, 1, 3}, {0, -1, -5}}), Column({1, 2}), 0},
      {"a tiny pivot serves", Rows({{1e-300, 1}, {1, 1}}), false, Rows({{1, 0}, {1 / 1e-300, 1}}),
       Rows({{1e-300, 1}, {0, 1 - 1 / 1e-300}}), Column({1, 2}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LUFactorsResult r = LUFactors(c.a, c.pivoting);
    ASSERT_TRUE(r.factored);
    EXPECT_EQ(r.L, c.L);
    EXPECT_EQ(r.U, c.U);
    EXPECT_EQ(r.map, c.map);
    EXPECT_EQ(r.rowExchanges, c.exchanges);
    // Oblong matrices stop at the shorter side: both 3 by 2 and 2 by 3 take 2 steps.
    EXPECT_EQ(r.steps, std::min(c.a.rows(), c.a.cols()));
  }
}

TEST(LUFactors, PermutedRowsOfAAreTheProductOfTheFactors) {
  const Matrix a = Rows({{0, 2, 1, 4}, {1, 1, 0, 2}, {3, 0, 1, 1}, {2, 1, 1, 0}});
  const LUFactorsResult r = LUFactors(a, true);
  ASSERT_TRUE(r.factored);
  // The map must be applied to a before comparing, since L times U gives the rows in their
  // exchanged order.
  const Matrix pa = Product(PermutationMatrix(r.map), a);
  const Matrix lu = Product(r.L, r.U);
  for (std::int32_t i = 1; i <= 4; ++i)
    for (std::int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(pa(i, j), lu(i, j), 1e-14) << i << "," << j;
}

TEST(LUFactors, WithoutPivotingAZeroPivotOverANonzeroEntryFails) {
  struct FailCase {
    const char* name;
    Matrix a;
    // On failure U holds the working matrix as it stood, with the multipliers still below the
    // diagonal. In the second case row 2 becomes 1, 0, 1: multiplier 1, then 1 - 1 = 0 and 2 - 1 =
    // 1. That zero stands over the 1 in row 3, which no multiplier can remove.
    Matrix partlyEliminated;
  };
  const FailCase cases[] = {
      {"first column", Rows({{0, 1}, {1, 0}}), Rows({{0, 1}, {1, 0}})},
      // Column 1 is eliminated (its multiplier stored) before column 2 meets the zero.
      {"second column", Rows({{1, 1, 1}, {1, 1, 2}, {1, 2, 3}}),
       Rows({{1, 1, 1}, {1, 0, 1}, {1, 1, 2}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LUFactorsResult r = LUFactors(c.a, false);
    EXPECT_FALSE(r.factored);
    EXPECT_TRUE(r.L.empty());
    EXPECT_EQ(r.U, c.partlyEliminated);
    EXPECT_EQ(r.rowExchanges, 0);
    // Without pivoting no row moves, so the map must still read 1, 2, up to n.
    Matrix identity(c.a.rows(), 1);
    for (std::int32_t i = 1; i <= c.a.rows(); ++i) identity(i, 1) = i;
    EXPECT_EQ(r.map, identity);
  }
}

TEST(LUFactors, PermutationMatrixPutsOneWhereTheMapPoints) {
  EXPECT_EQ(PermutationMatrix(Column({2, 1})), Rows({{0, 1}, {1, 0}}));
  // Row i has its one in column map(i): for 3, 1, 2 the ones stand at (1,3), (2,1) and (3,2).
  EXPECT_EQ(PermutationMatrix(Column({3, 1, 2})), Rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
}

}  // namespace
}  // namespace mxb
