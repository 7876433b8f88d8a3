/*
 * Checks the exact rational matrix routines for equality, with no tolerances: parsing, printing,
 * rounding to doubles, inverse, determinant, adjugate, echelon form, linear systems, LU and
 * characteristic polynomials. Expected values come from three sources: hand-worked cases, closed
 * forms such as the Hilbert and Pascal inverses, and separate computations by cofactor expansion
 * or a Python script. Small builders make the input matrices, with indices that start at 1
 * throughout. Random cases draw from generators with fixed seeds that each test owns, so the tests
 * share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exact/ExactAlgebra.h"
#include "exact/RationalMatrix.h"

namespace mxb {
namespace {

// Does not reduce the fraction: GMP compares numerator with numerator and denominator with
// denominator, so a text such as "6/4" would not equal 3/2. Texts passed here must be in lowest
// terms with a positive denominator.
Rational Q(const char* text) { return Rational(text); }

// The arguments are unsigned, so a caller must keep differences such as n - j from going below
// zero before they get here. For k > n GMP returns 0.
mpz_class Binomial(unsigned long n, unsigned long k) {
  mpz_class b;
  mpz_bin_uiui(b.get_mpz_t(), n, k);
  return b;
}

// Entry (i, j) is 1/(i+j-1). With numerator 1 it is already in lowest terms, so no canonicalize
// call is needed.
RationalMatrix Hilbert(std::int32_t n) {
  RationalMatrix h(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) h(i, j) = Rational(1, i + j - 1);
  }
  return h;
}

// The first row sets the width, so there must be at least one row and no later row may be longer
// than the first. The vectors count from 0 and the matrix from 1, hence the + 1 on both indices.
RationalMatrix FromRows(const std::vector<std::vector<const char*>>& rows) {
  RationalMatrix m(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      m(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1)) = Q(rows[i][j]);
    }
  }
  return m;
}

// A matrix without columns counts as zero. The null space checks rely on this: at full rank the
// basis has no columns and its product with A passes here.
bool IsZero(const RationalMatrix& m) {
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (m(i, j) != 0) return false;
    }
  }
  return true;
}

// Both bounds are inclusive. Entries are drawn row by row, so adding a draw anywhere shifts all
// later matrices from the same generator.
RationalMatrix RandomIntegers(std::mt19937& gen, std::int32_t rows, std::int32_t cols, int low, int high) {
  std::uniform_int_distribution<int> d(low, high);
  RationalMatrix m(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = d(gen);
  }
  return m;
}

// --- exact values of texts and doubles ---

TEST(ExactValues, CellTextsSpellTheirDecimals) {
  struct Case {
    const char* text;
    const char* value;
  };
  // The reading is lenient. Blanks inside a number vanish (" - 1 2 " is -12), D works as an
  // exponent letter, an exponent without digits is dropped ("3e" is 3), reading stops at the first
  // foreign character ("0.1x5" is 1/10), and text without a number is 0. &H1F is 16 + 15 = 31 and
  // &o17 is 8 + 7 = 15. 1e20 does not fit in 64 bits, so it shows that whole numbers stay exact
  // too.
  const Case cases[] = {
      {".1", "1/10"},      {"1E-3", "1/1000"},  {"-2.50", "-5/2"},   {"1.5D2", "150"},
      {" - 1 2 ", "-12"},  {"3e", "3"},         {"3e+", "3"},        {"&H1F", "31"},
      {"&o17", "15"},      {"", "0"},           {"abc", "0"},        {"-0", "0"},
      {"0.1x5", "1/10"},   {"12.5e-1", "5/4"},  {"1e20", "100000000000000000000"},
      {"7.", "7"},         {"+.25", "1/4"},
  };
  for (const Case& c : cases) {
    const std::optional<Rational> v = DecimalValue(c.text);
    // ASSERT leaves the test at once, which keeps the next line from dereferencing an empty
    // optional.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(FractionText(*v), c.value) << c.text;
  }
  // The exact value would need a denominator of a million digits. The empty result tells such a
  // text apart from one that reads as 0.
  EXPECT_FALSE(DecimalValue("1E-999999").has_value());
}

// Stricter than DecimalValue: empty text, trailing characters, a missing side of the slash and a
// zero denominator all give no value instead of 0 or a partial reading.
TEST(ExactValues, TheViewsBoxesTakeFractions) {
  struct Case {
    const char* text;
    const char* value;  // nullptr: refused
  };
  // Either side of the slash may be a decimal: -7/2.5 is -70/25, reduced to -14/5.
  const Case cases[] = {
      {"1/3", "1/3"},  {" -7/2.5 ", "-14/5"}, {"4/6", "2/3"}, {"2", "2"}, {"1E-3", "1/1000"},
      {"1/0", nullptr}, {"1/3x", nullptr},    {"", nullptr},  {"/3", nullptr}, {"1/", nullptr},
      {"x", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Rational> v = ParseExactNumber(c.text);
    if (c.value == nullptr) {
      EXPECT_FALSE(v.has_value()) << c.text;
    } else {
      ASSERT_TRUE(v.has_value()) << c.text;
      EXPECT_EQ(FractionText(*v), c.value) << c.text;
    }
  }
}

TEST(ExactValues, MatrixBoxRowsAndFaults) {
  std::string error;
  // Commas and blanks both separate entries, while newlines and semicolons both end a row, so this
  // one text gives three rows of two.
  const std::optional<RationalMatrix> m = ParseExactMatrix("1/2, 1/3\n1/4 1/5;-1 0", error);
  ASSERT_TRUE(m.has_value()) << error;
  EXPECT_EQ(*m, FromRows({{"1/2", "1/3"}, {"1/4", "1/5"}, {"-1", "0"}}));
  // Messages count rows from 1 and quote the offending entry. Their wording is compared in full,
  // so a change of text in the parser must be made here as well.
  EXPECT_FALSE(ParseExactMatrix("1 2\n3", error).has_value());
  EXPECT_EQ(error, "Row 2 has 1 entries, row 1 has 2.");
  EXPECT_FALSE(ParseExactMatrix("1 2\n3 x/2", error).has_value());
  EXPECT_EQ(error, "Row 2: \"x/2\" is not a number or fraction.");
  EXPECT_FALSE(ParseExactMatrix(" \n ", error).has_value());
}

TEST(ExactValues, TextAndLatexInLowestTerms) {
  const std::pair<const char*, const char*> cases[] = {
      {"6/4", "\\frac{3}{2}"}, {"-1/50", "-\\frac{1}{50}"}, {"7", "7"}, {"0", "0"}, {"-12/4", "-3"}};
  for (const auto& [value, latex] : cases) {
    Rational q(value);
    // Construction from a string keeps 6/4 as it stands; the formatting is tested on the reduced
    // value.
    q.canonicalize();
    EXPECT_EQ(FractionLatex(q), latex);
  }
  Rational q("6/4");
  q.canonicalize();
  EXPECT_EQ(FractionText(q), "3/2");
  const RationalMatrix m = FromRows({{"1/2", "-3"}, {"0", "5/7"}});
  EXPECT_EQ(MatrixText(m), "1/2\t-3\n0\t5/7\n");
  EXPECT_EQ(MatrixLatex(m), "\\begin{bmatrix}\n\\frac{1}{2} & -3 \\\\\n0 & \\frac{5}{7}\n\\end{bmatrix}\n");
  // The longer of numerator and denominator counts, without the sign: 1000 has 4 digits against 3
  // for 999, and in 99/100 the denominator wins with 3.
  EXPECT_EQ(DigitCount(Q("-1000/999")), 4u);
  EXPECT_EQ(DigitCount(Q("99/100")), 3u);
  EXPECT_EQ(LargestDigits(m), 1u);
}

// Division of two small integers is correctly rounded in IEEE arithmetic, so it is an
// independent source of nearest doubles.
TEST(ExactValues, NearestDoubleRoundsLikeDivision) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<long> d(-1000000, 1000000);
  for (int k = 0; k < 2000; ++k) {
    const long p = d(gen);
    long r = d(gen);
    if (r == 0) r = 1;
    Rational q(p, r);
    // Reduces the fraction and also moves a negative sign from r to the numerator, since GMP
    // requires a positive denominator.
    q.canonicalize();
    // Both integers are far below 2^53, so the conversions are exact and the division is the only
    // rounding. A zero p over a negative r gives -0.0, which still compares equal to 0.0.
    const double x = static_cast<double>(p) / static_cast<double>(r);
    ASSERT_EQ(NearestDouble(q), x) << p << "/" << r;
    EXPECT_EQ(UlpDistance(x, q) <= 0.5, true) << p << "/" << r;
  }
  // Every double is its own exact value's nearest.
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int k = 0; k < 2000; ++k) {
    // The remainder takes the sign of the draw, so exponents run from -999 to 999. Since u is at
    // most 1 in magnitude, the result cannot overflow.
    const double x = std::ldexp(u(gen), static_cast<int>(d(gen) % 1000));
    EXPECT_EQ(NearestDouble(ExactValue(x)), x);
    EXPECT_EQ(UlpDistance(x, ExactValue(x)), 0.0);
  }
}

TEST(ExactValues, NearestDoubleTiesSubnormalsAndRange) {
  // From 2^53 to 2^54 neighbouring doubles are 2 apart, so 2^53 + 1 and 2^53 + 3 each lie exactly
  // halfway between two of them, and the even significand decides.
  const mpz_class two53 = mpz_class(1) << 53;
  EXPECT_EQ(NearestDouble(Rational(two53 + 1)), 9007199254740992.0);  // tie to even, down
  EXPECT_EQ(NearestDouble(Rational(two53 + 3)), 9007199254740996.0);  // tie to even, up
  // The smallest subnormal is 2^-1074, so 2^-1075 is half of it and ties to 0. 3 * 2^-1075 is one
  // and a half steps and ties to two steps, which is 2^-1073.
  const mpz_class two1075 = mpz_class(1) << 1075;
  EXPECT_EQ(NearestDouble(Rational(mpz_class(1), two1075)), 0.0);
  EXPECT_EQ(NearestDouble(Rational(mpz_class(3), two1075)), std::ldexp(1.0, -1073));
  // 2^1024 is the first power of two above the finite range. Values that large must become an
  // infinity of the same sign, while the largest finite double below must survive unchanged.
  EXPECT_EQ(NearestDouble(Rational(mpz_class(1) << 1024)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NearestDouble(Rational(-(mpz_class(1) << 1100))), -std::numeric_limits<double>::infinity());
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(NearestDouble(ExactValue(largest)), largest);
  // One step off the nearest double of 1/10 is more than half a unit away.
  const double next = std::nextafter(0.1, 1.0);
  // The double 0.1 lies about 0.4 of a unit above 1/10, so the next one up is about 1.4 units
  // away.
  const double off = UlpDistance(next, Q("1/10"));
  EXPECT_GT(off, 0.5);
  EXPECT_LT(off, 1.5);
  EXPECT_TRUE(std::isinf(UlpDistance(std::numeric_limits<double>::infinity(), Q("1"))));
}

// --- closed forms ---

// (H_n^-1)_ij = (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2
TEST(ExactClosedForms, HilbertInversesAreTheirIntegers) {
  for (std::int32_t n = 1; n <= 12; ++n) {
    const RationalMatrix h = Hilbert(n);
    const std::optional<RationalMatrix> inv = ExactInverse(h);
    ASSERT_TRUE(inv.has_value()) << n;
    for (std::int32_t i = 1; i <= n; ++i) {
      for (std::int32_t j = 1; j <= n; ++j) {
        const auto ui = static_cast<unsigned long>(i);
        const auto uj = static_cast<unsigned long>(j);
        const auto un = static_cast<unsigned long>(n);
        mpz_class c = Binomial(ui + uj - 2, ui - 1);
        // For n = 2, entry (1, 2) is 2 * C(2, 0) * C(3, 1) * 1 = 6, made -6 by the sign rule, and
        // entry (2, 2) is 3 * 1 * 1 * 2^2 = 12. The factors are mpz_class, so the product cannot
        // overflow.
        mpz_class v = (i + j - 1) * Binomial(un + ui - 1, un - uj) * Binomial(un + uj - 1, un - ui) * c * c;
        if ((i + j) % 2 != 0) v = -v;
        ASSERT_EQ((*inv)(i, j), Rational(v)) << n << ": " << i << "," << j;
      }
    }
    EXPECT_EQ(ExactProduct(h, *inv), RationalMatrix::Identity(n)) << n;
    EXPECT_EQ(ExactProduct(*inv, h), RationalMatrix::Identity(n)) << n;
  }
}

// det H_n = c_n^4 / c_2n with c_n = 1! 2! ... (n-1)!
TEST(ExactClosedForms, HilbertDeterminants) {
  // f holds i! and p the product of the factorials so far. For n = 1 the loop does not run and the
  // empty product 1 is returned.
  auto c = [](unsigned long n) {
    mpz_class p = 1, f = 1;
    for (unsigned long i = 1; i < n; ++i) {
      f *= i;
      p *= f;
    }
    return p;
  };
  for (unsigned long n = 1; n <= 15; ++n) {
    const mpz_class cn = c(n);
    // For n = 3, c_3 = 1! 2! = 2 and c_6 = 1 * 2 * 6 * 24 * 120 = 34560, so the value is 16/34560.
    // It must be reduced to 1/2160 before it can compare equal.
    Rational expected(cn * cn * cn * cn, c(2 * n));
    expected.canonicalize();
    EXPECT_EQ(ExactDeterminant(Hilbert(static_cast<std::int32_t>(n))), expected) << n;
  }
  EXPECT_EQ(FractionText(ExactDeterminant(Hilbert(3))), "1/2160");
}

// The lower Pascal matrix C(i-1, j-1) has the inverse (-1)^(i+j) C(i-1, j-1); the
// symmetric one S = L L^T has determinant 1 and the inverse L^-T L^-1.
TEST(ExactClosedForms, PascalInverses) {
  for (std::int32_t n : {1, 2, 5, 10, 16}) {
    RationalMatrix l(n, n), lInverse(n, n);
    for (std::int32_t i = 1; i <= n; ++i) {
      // Only the lower triangle is written; the entries above the diagonal keep the zeros the
      // matrix starts with.
      for (std::int32_t j = 1; j <= i; ++j) {
        const mpz_class b = Binomial(static_cast<unsigned long>(i - 1), static_cast<unsigned long>(j - 1));
        l(i, j) = Rational(b);
        // In gmpxx -b is an expression object, not a number. Wrapping it in mpz_class gives both
        // arms of the conditional the same type.
        lInverse(i, j) = Rational((i + j) % 2 == 0 ? b : mpz_class(-b));
      }
    }
    EXPECT_EQ(*ExactInverse(l), lInverse) << n;
    const RationalMatrix s = ExactProduct(l, ExactTranspose(l));
    // The corner of S is the sum of C(n-1, k)^2, which equals C(2n-2, n-1). For n = 5 that is 1 +
    // 16 + 36 + 16 + 1 = 70 = C(8, 4).
    EXPECT_EQ(s(n, n), Rational(Binomial(static_cast<unsigned long>(2 * n - 2), static_cast<unsigned long>(n - 1))));
    EXPECT_EQ(ExactDeterminant(s), 1) << n;
    EXPECT_EQ(*ExactInverse(s), ExactProduct(ExactTranspose(lInverse), lInverse)) << n;
    EXPECT_EQ(ExactAdjoint(s), *ExactInverse(s)) << n;  // det 1
  }
}

TEST(ExactClosedForms, SingularFourByFourOfRankTwo) {
  // Rows 3 and 4 are r1 + r2 and 2 r1 - r2.
  const RationalMatrix a = FromRows({{"1", "2", "3", "4"},
                                     {"2", "1", "0", "-1"},
                                     {"3", "3", "3", "3"},
                                     {"0", "3", "6", "9"}});
  const ExactEchelon e = ExactRowEchelon(a);
  EXPECT_EQ(e.rank, 2);
  EXPECT_EQ(e.pivotColumns, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(e.R, FromRows({{"1", "0", "-1", "-2"}, {"0", "1", "2", "3"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}}));
  // Each column sets one free unknown to 1 and the other to 0, and takes the pivot unknowns from R
  // with the sign changed: column 3 of R holds -1 and 2, which gives 1 and -2.
  EXPECT_EQ(e.nullSpace, FromRows({{"1", "2"}, {"-2", "-3"}, {"1", "0"}, {"0", "1"}}));
  EXPECT_TRUE(IsZero(ExactProduct(a, e.nullSpace)));
  // Rank 2 shows that the two basis columns are independent; the zero product alone would also
  // hold for repeated columns.
  EXPECT_EQ(ExactRowEchelon(e.nullSpace).rank, 2);
  EXPECT_EQ(ExactDeterminant(a), 0);
  EXPECT_FALSE(ExactInverse(a).has_value());
  EXPECT_TRUE(IsZero(ExactAdjoint(a)));  // rank below n - 1
}

TEST(ExactClosedForms, TheThreeKindsOfSystem) {
  // x + y = 3, x - y = 1/2: one solution.
  ExactSolution one = ExactSolve(FromRows({{"1", "1", "3"}, {"1", "-1", "1/2"}}));
  EXPECT_EQ(one.kind, SystemKind::Unique);
  EXPECT_EQ(one.particular, FromRows({{"7/4"}, {"5/4"}}));
  EXPECT_EQ(one.nullSpace.cols(), 0);
  // x + y = 1, 2x + 2y = 3: none.
  ExactSolution none = ExactSolve(FromRows({{"1", "1", "1"}, {"2", "2", "3"}}));
  EXPECT_EQ(none.kind, SystemKind::Inconsistent);
  // The rank is that of the coefficients alone; with the right-hand side included it would be 2.
  EXPECT_EQ(none.rank, 1);
  EXPECT_TRUE(none.particular.empty());
  // x + 2y - z = 4, 2x + 4y - 2z = 8, y + z = 1: every x = p + t n.
  const RationalMatrix aug = FromRows({{"1", "2", "-1", "4"}, {"2", "4", "-2", "8"}, {"0", "1", "1", "1"}});
  ExactSolution many = ExactSolve(aug);
  EXPECT_EQ(many.kind, SystemKind::Infinite);
  EXPECT_EQ(many.rank, 2);
  EXPECT_EQ(many.freeUnknowns, (std::vector<std::int32_t>{3}));
  // The particular solution sets the free unknown z to 0, so y = 1 and x = 4 - 2 = 2. The null
  // space column sets z to 1 in the homogeneous system, so y = -1 and x = 3.
  EXPECT_EQ(many.particular, FromRows({{"2"}, {"1"}, {"0"}}));
  EXPECT_EQ(many.nullSpace, FromRows({{"3"}, {"-1"}, {"1"}}));
  // Splits the augmented matrix into coefficients and right-hand side, so that both parts of the
  // answer are checked against the original equations.
  RationalMatrix m(3, 3), b(3, 1);
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) m(i, j) = aug(i, j);
    b(i, 1) = aug(i, 4);
  }
  EXPECT_EQ(ExactProduct(m, many.particular), b);
  EXPECT_TRUE(IsZero(ExactProduct(m, many.nullSpace)));
  // An overdetermined but consistent system has its one solution.
  ExactSolution tall = ExactSolve(FromRows({{"1", "0", "1"}, {"0", "1", "2"}, {"1", "1", "3"}}));
  EXPECT_EQ(tall.kind, SystemKind::Unique);
  EXPECT_EQ(tall.particular, FromRows({{"1"}, {"2"}}));
}

// The companion matrix of x^n + c_{n-1} x^{n-1} + ... + c_0 has exactly that
// characteristic polynomial.
TEST(ExactClosedForms, CompanionMatrixPolynomialAndRoots) {
  struct Case {
    std::vector<const char*> c;  // c_0 ... c_{n-1}
    std::vector<std::pair<const char*, int>> roots;
  };
  const Case cases[] = {
      // x (x - 1) (x + 2) (x - 3) = x^4 - 2x^3 - 5x^2 + 6x
      {{"0", "6", "-5", "-2"}, {{"-2", 1}, {"0", 1}, {"1", 1}, {"3", 1}}},
      // (x - 1/2)(x + 3)(x^2 + 1) = x^4 + 5/2 x^3 - 1/2 x^2 + 5/2 x - 3/2
      {{"-3/2", "5/2", "-1/2", "5/2"}, {{"-3", 1}, {"1/2", 1}}},
      // (x - 2)^3 = x^3 - 6x^2 + 12x - 8
      {{"-8", "12", "-6"}, {{"2", 3}}},
      // x^2 - 2: no rational roots
      {{"-2", "0"}, {}},
  };
  for (const Case& k : cases) {
    const auto n = static_cast<std::int32_t>(k.c.size());
    RationalMatrix a(n, n);
    for (std::int32_t i = 2; i <= n; ++i) a(i, i - 1) = 1;
    // Ones below the diagonal and the negated coefficients in the last column make the companion
    // matrix. For x^2 - 2 it is (0 2; 1 0), whose characteristic polynomial is x^2 - 2 again.
    for (std::int32_t i = 1; i <= n; ++i) a(i, n) = -Q(k.c[static_cast<std::size_t>(i - 1)]);
    const ExactCharacteristic p = ExactCharacteristicPolynomial(a);
    // Coefficients run from the constant term upwards, and the leading one is always 1, hence n +
    // 1 of them.
    ASSERT_EQ(p.coefficients.size(), static_cast<std::size_t>(n + 1));
    for (std::int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(p.coefficients[static_cast<std::size_t>(i)], Q(k.c[static_cast<std::size_t>(i)])) << i;
    }
    EXPECT_EQ(p.coefficients.back(), 1);
    // Roots are compared by position, so the expected lists must be in ascending order. A repeated
    // root appears once with its multiplicity, as 2 does for (x - 2)^3.
    ASSERT_EQ(p.rationalRoots.size(), k.roots.size());
    for (std::size_t r = 0; r < k.roots.size(); ++r) {
      EXPECT_EQ(p.rationalRoots[r].value, Q(k.roots[r].first));
      EXPECT_EQ(p.rationalRoots[r].multiplicity, k.roots[r].second);
    }
    // Holds even where irrational or complex roots remain, as for x^2 - 2 with its empty list.
    EXPECT_TRUE(p.rootsComplete);
  }
}

TEST(ExactClosedForms, LUFollowsThePivotRuleOnExactValues) {
  // Magnitudes 1/3 and -1/3 tie: the upper row stays; then 2/3 beats 1/2.
  const RationalMatrix a = FromRows({{"1/3", "1", "0"}, {"-1/3", "-1/2", "1"}, {"0", "2/3", "5"}});
  const ExactLU lu = ExactLUFactors(a, true);
  ASSERT_TRUE(lu.factored);
  // Entry k of the map names the original row now in place k. After the first step row 2 holds 1/2
  // in the second column and row 3 holds 2/3, so these two change places.
  EXPECT_EQ(lu.map, (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(lu.rowExchanges, 1);
  EXPECT_EQ(ExactProduct(lu.P, a), ExactProduct(lu.L, lu.U));
  // The multipliers move with their rows: original row 2 ends last with -1 from the first step and
  // (1/2) / (2/3) = 3/4 from the second.
  EXPECT_EQ(lu.L, FromRows({{"1", "0", "0"}, {"0", "1", "0"}, {"-1", "3/4", "1"}}));
  // The edge cases of the 64-bit factors.
  const RationalMatrix swap = FromRows({{"0", "1"}, {"1", "0"}});
  EXPECT_EQ(ExactLUFactors(swap, true).P, swap);
  // A zero pivot above a nonzero entry cannot be eliminated without an exchange, so no factors
  // exist in this row order.
  EXPECT_FALSE(ExactLUFactors(swap, false).factored);
  // When the whole pivot column is zero there is nothing to eliminate. The step is passed over, L
  // stays the identity and U is the matrix itself.
  const ExactLU zeroColumn = ExactLUFactors(FromRows({{"0", "1"}, {"0", "2"}}), false);
  ASSERT_TRUE(zeroColumn.factored);
  EXPECT_EQ(zeroColumn.L, RationalMatrix::Identity(2));
  EXPECT_EQ(zeroColumn.U, FromRows({{"0", "1"}, {"0", "2"}}));
  // Rectangular, both ways.
  std::mt19937 gen(3);
  for (auto [m, n] : {std::pair{2, 4}, std::pair{5, 3}}) {
    const RationalMatrix r = RandomIntegers(gen, m, n, -3, 3);
    for (bool pivoting : {true, false}) {
      const ExactLU f = ExactLUFactors(r, pivoting);
      // Without row exchanges a random matrix may meet a zero pivot, so the product is compared
      // only when factors were found.
      if (f.factored) {
        EXPECT_EQ(ExactProduct(f.P, r), ExactProduct(f.L, f.U));
      }
    }
  }
}

// --- against independent computations ---

// Determinant by cofactor expansion along the first row: slow and plain.
Rational CofactorDeterminant(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  // Ends the recursion. The order must be at least 1, because order 0 has no entry to return.
  if (n == 1) return a(1, 1);
  Rational sum = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (a(1, j) == 0) continue;
    RationalMatrix minor(n - 1, n - 1);
    for (std::int32_t r = 2; r <= n; ++r) {
      // mc moves on only when a column is kept, so for j = 2 columns 1 and 3 land in 1 and 2 of
      // the minor.
      for (std::int32_t c = 1, mc = 1; c <= n; ++c) {
        if (c != j) minor(r - 1, mc++) = a(r, c);
      }
    }
    const Rational term = a(1, j) * CofactorDeterminant(minor);
    sum += (j % 2 == 1) ? term : Rational(-term);
  }
  return sum;
}

// Computes each cofactor separately and never divides by the determinant, so it also works for
// singular matrices, where the inverse gives no way to the adjugate.
RationalMatrix CofactorAdjoint(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  RationalMatrix adj(n, n);
  if (n == 1) {
    adj(1, 1) = 1;
    return adj;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      RationalMatrix minor(n - 1, n - 1);
      for (std::int32_t r = 1, mr = 1; r <= n; ++r) {
        if (r == i) continue;
        for (std::int32_t c = 1, mc = 1; c <= n; ++c) {
          if (c != j) minor(mr, mc++) = a(r, c);
        }
        ++mr;
      }
      const Rational d = CofactorDeterminant(minor);
      // The indices are swapped on purpose: the adjugate is the transpose of the cofactor matrix.
      adj(j, i) = (i + j) % 2 == 0 ? d : Rational(-d);
    }
  }
  return adj;
}

TEST(ExactIndependent, CofactorExpansionOnSmallOrders) {
  std::mt19937 gen(11);
  for (std::int32_t n = 1; n <= 6; ++n) {
    for (int trial = 0; trial < 12; ++trial) {
      // Small ranges make singular matrices, of rank n - 1 among them, common.
      RationalMatrix a = RandomIntegers(gen, n, n, trial % 3 == 0 ? -1 : -9, trial % 3 == 0 ? 1 : 9);
      if (trial % 4 == 1) {
        for (std::int32_t j = 1; j <= n; ++j) a(n, j) = a(1, j) + a(n > 1 ? 2 : 1, j);  // rank n - 1 or less
      }
      if (trial % 5 == 2) a(1, 1) /= 7;  // a fraction
      const Rational det = ExactDeterminant(a);
      ASSERT_EQ(det, CofactorDeterminant(a)) << n << " " << trial;
      const RationalMatrix adj = ExactAdjoint(a);
      ASSERT_EQ(adj, CofactorAdjoint(a)) << n << " " << trial;
      RationalMatrix detI(n, n);
      for (std::int32_t i = 1; i <= n; ++i) detI(i, i) = det;
      EXPECT_EQ(ExactProduct(a, adj), detI);
      const ExactEchelon e = ExactRowEchelon(a);
      EXPECT_TRUE(IsZero(ExactProduct(a, e.nullSpace)));
      // Rank plus nullity must equal the order, which catches a basis with missing or surplus
      // columns.
      EXPECT_EQ(e.rank + e.nullSpace.cols(), n);
      EXPECT_EQ(det == 0, e.rank < n);
      if (det != 0) {
        EXPECT_EQ(ExactProduct(a, *ExactInverse(a)), RationalMatrix::Identity(n));
      }
      // The characteristic polynomial's constant term is (-1)^n det A.
      const ExactCharacteristic p = ExactCharacteristicPolynomial(a);
      EXPECT_EQ(p.coefficients[0], n % 2 == 0 ? det : Rational(-det));
      for (const ExactEigenvalue& ev : p.rationalRoots) {
        // Subtracting a reported root from the diagonal must make the matrix singular. This proves
        // that each reported root is an eigenvalue, not that none was left out.
        RationalMatrix shifted = a;
        for (std::int32_t i = 1; i <= n; ++i) shifted(i, i) -= ev.value;
        EXPECT_EQ(ExactDeterminant(shifted), 0);
      }
    }
  }
}

// Python's fractions.Fraction, in a script of its own, computes the determinant and
// the inverse of random integer matrices by plain elimination.
const char* const kFractionScript = R"(import sys
from fractions import Fraction
def det(a):
    a = [r[:] for r in a]; n = len(a); d = Fraction(1)
    for k in range(n):
        p = next((i for i in range(k, n) if a[i][k] != 0), None)
        if p is None: return Fraction(0)
        if p != k: a[k], a[p] = a[p], a[k]; d = -d
        d *= a[k][k]
        for i in range(k + 1, n):
            f = a[i][k] / a[k][k]
            for j in range(k, n): a[i][j] -= f * a[k][j]
    return d
def inverse(a):
    n = len(a); m = [r[:] + [Fraction(int(i == j)) for j in range(n)] for i, r in enumerate(a)]
    for k in range(n):
        p = next(i for i in range(k, n) if m[i][k] != 0)
        m[k], m[p] = m[p], m[k]
        pv = m[k][k]; m[k] = [x / pv for x in m[k]]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k]; m[i] = [x - f * y for x, y in zip(m[i], m[k])]
    return [r[n:] for r in m]
lines = open(sys.argv[1]).read().split('\n\n')
out = []
for block in lines:
    if not block.strip(): continue
    a = [[Fraction(int(x)) for x in row.split()] for row in block.strip().split('\n')]
    d = det(a); out.append(str(d))
    if d != 0: out.append(' '.join(str(x) for r in inverse(a) for x in r))
    else: out.append('-')
print('\n'.join(out))
)";

TEST(ExactIndependent, RandomIntegerMatricesAgainstFractionScript) {
  // The process id and a random number in the name keep test runs at the same time from
  // overwriting each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("matrivo-exact-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  std::mt19937 gen(2024);
  std::vector<RationalMatrix> matrices;
  std::ofstream input(dir / "matrices.txt");
  for (std::int32_t n = 1; n <= 9; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      RationalMatrix a = RandomIntegers(gen, n, n, trial == 0 ? -2 : -99, trial == 0 ? 2 : 99);
      for (std::int32_t i = 1; i <= n; ++i) {
        // The entries are integers, so get_str gives no slash, which the script's int() could not
        // read.
        for (std::int32_t j = 1; j <= n; ++j) input << (j > 1 ? " " : "") << a(i, j).get_str();
        input << "\n";
      }
      // The blank line ends a matrix; the script splits its input at double newlines.
      input << "\n";
      matrices.push_back(std::move(a));
    }
  }
  // Closing flushes the stream, so the script sees every matrix when it starts.
  input.close();
  { std::ofstream(dir / "check.py") << kFractionScript; }
  const std::string command = "python3 " + (dir / "check.py").string() + " " +
                              (dir / "matrices.txt").string() + " > " + (dir / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream output(dir / "out.txt");
  for (const RationalMatrix& a : matrices) {
    // The script prints two lines per matrix, in input order: the determinant, then the inverse or
    // "-" for a singular matrix. Both are read before any branch, so skipping a singular matrix
    // keeps the two sides in step.
    std::string detLine, inverseLine;
    ASSERT_TRUE(std::getline(output, detLine));
    ASSERT_TRUE(std::getline(output, inverseLine));
    EXPECT_EQ(FractionText(ExactDeterminant(a)), detLine);
    const std::optional<RationalMatrix> inv = ExactInverse(a);
    if (detLine == "0") {
      EXPECT_FALSE(inv.has_value());
      continue;
    }
    ASSERT_TRUE(inv.has_value());
    // Joins the inverse row by row with single blanks, as the script does. The strings can match
    // because Python's Fraction also prints lowest terms and leaves out a denominator of 1.
    std::string mine;
    for (std::int32_t i = 1; i <= a.rows(); ++i) {
      for (std::int32_t j = 1; j <= a.cols(); ++j) {
        if (!mine.empty()) mine += ' ';
        mine += FractionText((*inv)(i, j));
      }
    }
    EXPECT_EQ(mine, inverseLine);
  }
  std::filesystem::remove_all(dir);
}

TEST(ExactIndependent, ProductSumDifferenceTranspose) {
  std::mt19937 gen(5);
  RationalMatrix a = RandomIntegers(gen, 3, 4, -5, 5);
  RationalMatrix b = RandomIntegers(gen, 4, 2, -5, 5);
  // One fraction in each factor makes the product add terms with unlike denominators; integers
  // alone would never need that.
  a(1, 1) = Q("1/3");
  b(2, 1) = Q("-5/6");
  const RationalMatrix c = ExactProduct(a, b);
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::int32_t j = 1; j <= 2; ++j) {
      Rational s = 0;
      for (std::int32_t k = 1; k <= 4; ++k) s += a(i, k) * b(k, j);
      EXPECT_EQ(c(i, j), s);
    }
  }
  EXPECT_EQ(ExactTranspose(ExactTranspose(a)), a);
  // The matrix is 3 by 4, so row 4 exists only after transposing.
  EXPECT_EQ(ExactTranspose(a)(4, 2), a(2, 4));
  EXPECT_EQ(ExactDifference(ExactSum(a, a), a), a);
  EXPECT_EQ(ExactSum(a, a)(1, 1), Q("2/3"));
}

TEST(ExactEstimate, GrowsWithOrderAndDigits) {
  const ExactWorkEstimate h20 = EstimateExactWork(ExactWorkKind::Inverse, Hilbert(20));
  const ExactWorkEstimate h40 = EstimateExactWork(ExactWorkKind::Inverse, Hilbert(40));
  EXPECT_GT(h40.bytes, h20.bytes);
  EXPECT_GT(h40.largestBits, h20.largestBits);
  // The bound holds: the largest number of Hilbert 20's inverse is within it.
  const RationalMatrix inv = *ExactInverse(Hilbert(20));
  // One decimal digit is about 3.32 bits. A number of d digits can have almost that much less than
  // d * 3.32 bits, and the 4.0 makes up for this rounding.
  EXPECT_LE(static_cast<double>(LargestDigits(inv)) * std::log2(10.0), h20.largestBits + 4.0);
  // 300 by 300 entries of 50 digits: numbers of some 50,000 bits, gigabytes in all.
  RationalMatrix big(300, 300);
  mpz_class large;
  mpz_ui_pow_ui(large.get_mpz_t(), 10, 50);
  for (std::int32_t i = 1; i <= 300; ++i) {
    // The matrix is only estimated, never inverted. It has rank 2, being a constant plus i * j, so
    // it has no inverse, yet the estimate still has to report the cost.
    for (std::int32_t j = 1; j <= 300; ++j) big(i, j) = Rational(large + i * j);
  }
  EXPECT_GT(EstimateExactWork(ExactWorkKind::Inverse, big).bytes, 1e9);
}

}  // namespace
}  // namespace mxb
