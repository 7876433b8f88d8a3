/*
 * Checks matrices built from a settings record: fixed patterns are compared whole, random ones
 * entry by entry. Two of the random tests build a matrix from one seeded generator and then replay
 * the same seed through a second one, so the order and number of draws are pinned along with the
 * values. Rounding is tested by handing RandomEntry a chosen draw, which needs no generator.
 */
#include "numeric/CreatedMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Leaves the bounds and flags at their defaults; tests that set no low and high rely on -10 and
// 10.
SpecialMatrixSettings Settings(SpecialKind kind, std::int32_t rows, std::int32_t cols) {
  SpecialMatrixSettings s;
  s.kind = kind;
  s.rows = rows;
  s.cols = cols;
  return s;
}

TEST(SpecialMatrix, FixedKinds) {
  struct Case {
    const char* name;
    SpecialMatrixSettings s;
    Matrix expected;
  };
  const Case cases[] = {
      {"zeroes", Settings(SpecialKind::Zeroes, 2, 2), Rows({{0, 0}, {0, 0}})},
      {"ones", Settings(SpecialKind::Ones, 2, 4), Rows({{1, 1, 1, 1}, {1, 1, 1, 1}})},
      {"identity", Settings(SpecialKind::Identity, 3, 3), Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
      {"identity with more rows than columns", Settings(SpecialKind::Identity, 3, 2),
       Rows({{1, 0}, {0, 1}, {0, 0}})},
      {"identity with more columns than rows", Settings(SpecialKind::Identity, 1, 3),
       Rows({{1, 0, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UniformRandom random(1);
    EXPECT_EQ(SpecialMatrix(c.s, random), c.expected);
  }
}

TEST(SpecialMatrix, RandomEntriesTakeOneDrawEachRowByRow) {
  SpecialMatrixSettings s = Settings(SpecialKind::Random, 3, 4);
  s.low = -2;
  s.high = 6;
  UniformRandom random(77);
  const Matrix m = SpecialMatrix(s, random);

  // An extra or skipped draw would shift every later entry: (2, 1) must take the fifth draw.
  UniformRandom same(77);
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::int32_t j = 1; j <= 4; ++j) {
      // The factor is high minus low, 6 - (-2) = 8, and the draw is widened to double first
      // because the comparison is exact. A draw of 0.25 gives 0.
      const double expected = static_cast<double>(same.Next()) * 8.0 + -2.0;
      EXPECT_EQ(m(i, j), expected) << i << "," << j;
      EXPECT_GE(m(i, j), -2.0);
      EXPECT_LT(m(i, j), 6.0);
    }
  }
}

TEST(SpecialMatrix, SymmetricDrawsTheUpperTriangleAndMirrorsIt) {
  SpecialMatrixSettings s = Settings(SpecialKind::Random, 4, 4);
  s.symmetric = true;
  UniformRandom random(5);
  const Matrix m = SpecialMatrix(s, random);

  UniformRandom same(5);
  for (std::int32_t i = 1; i <= 4; ++i) {
    // Starting at the diagonal takes 4 + 3 + 2 + 1 = 10 draws instead of 16; a draw for (2, 1) as
    // well would put the rest out of step.
    for (std::int32_t j = i; j <= 4; ++j) {
      EXPECT_EQ(m(i, j), static_cast<double>(same.Next()) * 20.0 + -10.0) << i << "," << j;
      EXPECT_EQ(m(j, i), m(i, j));
    }
  }
}

// Only (1, 2) and (2, 1) form a pair here; the mirror of (1, 3) would be (3, 1), a row the matrix
// does not have.
TEST(SpecialMatrix, SymmetricWithCountsThatDifferStaysInsideTheMatrix) {
  SpecialMatrixSettings s = Settings(SpecialKind::Random, 2, 3);
  s.symmetric = true;
  UniformRandom random(5);
  const Matrix m = SpecialMatrix(s, random);
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(m.cols(), 3);
  EXPECT_EQ(m(2, 1), m(1, 2));
}

TEST(SpecialMatrix, IntegersAreRoundedHalvesToEven) {
  struct Case {
    double low;
    float r;
    double expected;
  };
  // With range 0 the entry is low itself, so the rounding shows alone.
  const Case cases[] = {
      {0.5, 0.0f, 0.0}, {1.5, 0.0f, 2.0}, {-2.5, 0.0f, -2.0}, {2.4, 0.0f, 2.0}, {-0.6, 0.0f, -1.0}};
  for (const Case& c : cases) {
    SpecialMatrixSettings s = Settings(SpecialKind::Random, 1, 1);
    s.integers = true;
    s.low = c.low;
    s.high = c.low;
    EXPECT_EQ(RandomEntry(s, RandomRange(s), c.r), c.expected) << c.low;
  }
  SpecialMatrixSettings s = Settings(SpecialKind::Random, 1, 1);
  s.integers = true;
  // The draw gives about 0.975 * 20 - 10 = 9.5, which rounds to 10, so whole numbers can reach the
  // bound that other entries stay below.
  EXPECT_EQ(RandomEntry(s, RandomRange(s), 0.975f), 10.0) << "high itself comes up";
}

TEST(SpecialMatrix, RandomBounds) {
  struct Case {
    const char* name;
    double low, high;
    bool integers, symmetric;
  };
  const Case cases[] = {
      {"equal bounds", 5, 5, false, false},
      {"high below low", 3, -1, false, false},
      {"symmetric whole numbers", -10, 10, true, true},
      {"empty bounds", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpecialMatrixSettings s = Settings(SpecialKind::Random, 4, 4);
    s.low = c.low;
    s.high = c.high;
    s.integers = c.integers;
    s.symmetric = c.symmetric;
    UniformRandom random(2024);
    const Matrix m = SpecialMatrix(s, random);
    for (std::int32_t i = 1; i <= 4; ++i) {
      for (std::int32_t j = 1; j <= 4; ++j) {
        const double v = m(i, j);
        if (c.low == c.high) {
          EXPECT_EQ(v, c.low);
        }
        if (c.low < c.high && !c.integers) {
          EXPECT_TRUE(v >= c.low && v < c.high) << v;
        }
        if (c.low < c.high && c.integers) {
          EXPECT_TRUE(v >= c.low && v <= c.high) << v;
        }
        // With low 3 and high -1 the range is -4: a draw of 0 gives 3 and larger draws move down
        // towards -1, so the open end is still the one at high.
        if (c.high < c.low) {
          EXPECT_TRUE(v > c.high && v <= c.low) << v;
        }
        if (c.integers) {
          EXPECT_EQ(v, std::nearbyint(v));
        }
        if (c.symmetric) {
          EXPECT_EQ(v, m(j, i));
        }
      }
    }
  }
}

}  // namespace
}  // namespace mxb
