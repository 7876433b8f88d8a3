// Checks on matrices whose answers are known: each number within a stated factor of
// the known value, each verdict's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "checks/Checks.h"
#include "numeric/Adjoint.h"
#include "numeric/Definiteness.h"
#include "numeric/Determinant.h"
#include "numeric/Eigen.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"
#include "numeric/Threads.h"
#include "support/Matrices.h"

namespace mxb::checks {
namespace {

using test::Rows;

Matrix Hilbert(std::int32_t n) {
  Matrix h(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) h(i, j) = 1.0 / (i + j - 1);
  }
  return h;
}

// Wilkinson's W21+: 10, 9, ..., 1, 0, 1, ..., 10 on the diagonal, 1 beside it.
Matrix WilkinsonPlus21() {
  Matrix w(21, 21);
  for (std::int32_t i = 1; i <= 21; ++i) {
    w(i, i) = std::abs(11 - i);
    if (i < 21) {
      w(i, i + 1) = 1.0;
      w(i + 1, i) = 1.0;
    }
  }
  return w;
}

Matrix Rotation(double theta) {
  return Rows({{std::cos(theta), -std::sin(theta)}, {std::sin(theta), std::cos(theta)}});
}

bool Within(double value, double known, double factor) {
  return value >= known / factor && value <= known * factor;
}

std::string Lines(const CheckReport& r) {
  std::string all = r.subject + "\n";
  for (const std::string& line : r.lines) all += "  " + line + "\n";
  return all + "  verdict: " + r.verdict + "\n";
}

bool HasLine(const CheckReport& r, const std::string& words) {
  for (const std::string& line : r.lines) {
    if (line.find(words) != std::string::npos) return true;
  }
  return false;
}

// The inverse of the Hilbert matrices: the condition number and the digits it costs.
struct ConditionCase {
  const char* name;
  Matrix a;
  double kappa;      // known κ₁
  const char* verdict;
  const char* digits;
};

TEST(KnownAnswers, InverseOfHilbertMatrices) {
  const std::vector<ConditionCase> cases = {
      {"Hilbert 6", Hilbert(6), 2.9e7, "7 digits lost to conditioning", "about 7 of 16 digits may be lost"},
      {"Hilbert 10", Hilbert(10), 3.5e13, "13 digits lost to conditioning", "about 13 of 16 digits may be lost"},
      {"identity", Rows({{1, 0}, {0, 1}}), 1.0, kAccurate, "about 0 of 16 digits may be lost"},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InverseResult inv = Inverse(c.a);
    ASSERT_TRUE(inv.inverse.has_value());
    const InverseCheck check = CheckInverse(c.a, *inv.inverse);
    SCOPED_TRACE(Lines(check.report));
    // LAPACK's estimate of κ₁ is a lower bound, within a factor 3 in practice.
    EXPECT_TRUE(Within(check.conditioning.kappa, c.kappa, 1.1)) << check.conditioning.kappa;
    EXPECT_EQ(check.report.verdict, c.verdict);
    EXPECT_TRUE(HasLine(check.report, c.digits));
    EXPECT_FALSE(check.right.estimated);
    // A Gauss-Jordan inverse is a good left or right inverse: one residual at rounding.
    EXPECT_LE(std::min(check.right.value, check.left.value), 10.0 * c.a.rows() * kEpsilon);
  }
}

// An inverse whose residual is at rounding gives κ₁ = ‖A‖₁‖X‖₁ itself, the library's
// estimate a lower bound within a factor 3 of it; an "inverse" that is none leaves κ₁
// to the estimate.
TEST(KnownAnswers, ConditionFromTheInverseAgainstTheEstimate) {
  for (const std::int32_t n : {6, 10}) {
    SCOPED_TRACE(n);
    const Matrix h = Hilbert(n);
    const InverseCheck check = CheckInverse(h, *Inverse(h).inverse);
    SCOPED_TRACE(Lines(check.report));
    const Conditioning estimate = ConditionOne(h);
    EXPECT_TRUE(check.conditioning.fromInverse);
    EXPECT_FALSE(estimate.fromInverse);
    // ‖X‖₁ is ‖A⁻¹‖₁ to within about κ·ε: 1E-02 for order 10.
    EXPECT_LE(estimate.kappa, check.conditioning.kappa * (1.0 + 1e-2));
    EXPECT_GE(estimate.kappa, check.conditioning.kappa / 3.0);
    EXPECT_TRUE(HasLine(check.report, "of 16 digits may be lost (‖A‖₁‖X‖₁)"));
  }
  const Matrix h = Hilbert(6);
  Matrix wrong = *Inverse(h).inverse;
  wrong(1, 1) *= 2.0;
  const InverseCheck check = CheckInverse(h, wrong);
  EXPECT_FALSE(check.conditioning.fromInverse);
  EXPECT_TRUE(Within(check.conditioning.kappa, 2.9e7, 1.1)) << check.conditioning.kappa;
  EXPECT_TRUE(HasLine(check.report, "(the reference library's estimate)"));
  EXPECT_EQ(check.report.verdict, "not trustworthy: the residuals are larger than rounding explains");
  // An adjoint's κ₁ is ‖A‖₁‖X‖₁ / |det(A)|.
  const InverseCheck adjoint = CheckAdjoint(h, *AdjointByInverse(h).adjoint);
  EXPECT_TRUE(adjoint.conditioning.fromInverse);
  EXPECT_TRUE(Within(adjoint.conditioning.kappa, check.conditioning.kappa, 1.1));
}

TEST(KnownAnswers, AdjointResidualIsOfDetTimesIdentity) {
  const Matrix a = Rows({{4, 1, 2}, {1, 5, 3}, {2, 3, 6}});
  const InverseCheck check = CheckAdjoint(a, AdjointByCofactors(a));
  SCOPED_TRACE(Lines(check.report));
  EXPECT_LE(check.right.value, 10.0 * 3 * kEpsilon);
  EXPECT_LE(check.left.value, 10.0 * 3 * kEpsilon);
  EXPECT_NEAR(static_cast<double>(check.conditioning.determinant), 70.0, 1e-12);
  EXPECT_EQ(check.report.verdict, kAccurate);
  // Against a wrong "adjoint" the residual shows it.
  Matrix wrong = AdjointByCofactors(a);
  wrong(2, 3) += 1.0;
  EXPECT_GT(CheckAdjoint(a, wrong).right.value, 1e-3);
}

// Determinants of singular matrices: one comes out exactly zero, one as rounding noise.
struct DeterminantCase {
  const char* name;
  Matrix a;
  double determinant;  // what the program's elimination gives, known
  const char* line;
  const char* verdict;
};

TEST(KnownAnswers, DeterminantOfSingularMatrices) {
  const std::vector<DeterminantCase> cases = {
      {"exact zero", Rows({{1, 2}, {2, 4}}), 0.0,
       "the determinant is exact zero only because a pivot cancelled exactly", kSingular},
      {"rounding noise", Rows({{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}), 1e-17,
       "is rounding noise: A is singular to working precision", kSingular},
      {"Hilbert 6", Hilbert(6), 1.0 / 186313420339200000.0, "det(A) = ", "7 digits lost to conditioning"},
  };
  for (const DeterminantCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double det = Determinant(c.a).value;
    const DeterminantCheck check = CheckDeterminant(c.a, det);
    SCOPED_TRACE(Lines(check.report));
    if (c.determinant == 0.0) {
      EXPECT_EQ(det, 0.0);
    } else {
      EXPECT_TRUE(Within(std::fabs(det), c.determinant, 10.0)) << det;
    }
    EXPECT_TRUE(HasLine(check.report, c.line));
    EXPECT_EQ(check.report.verdict, c.verdict);
  }
}

TEST(KnownAnswers, LUFactorsResidualAndGrowth) {
  // Partial pivoting on this matrix doubles the last column at every step: growth 2^(n-1).
  Matrix growth(12, 12);
  for (std::int32_t i = 1; i <= 12; ++i) {
    growth(i, i) = 1.0;
    growth(i, 12) = 1.0;
    for (std::int32_t j = 1; j < i; ++j) growth(i, j) = -1.0;
  }
  struct Case {
    const char* name;
    Matrix a;
    double growth;
    const char* verdict;
  };
  const std::vector<Case> cases = {
      {"Hilbert 6", Hilbert(6), 1.0, kAccurate},
      {"worst growth", growth, 2048.0, "3 digits lost to growth in the elimination"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LUFactorsResult lu = LUFactors(c.a, true);
    ASSERT_TRUE(lu.factored);
    const LUCheck check = CheckLU(c.a, lu.L, lu.U, lu.map);
    SCOPED_TRACE(Lines(check.report));
    EXPECT_LE(check.residual.value, 10.0 * c.a.rows() * kEpsilon);
    EXPECT_TRUE(Within(check.growth, c.growth, 1.5)) << check.growth;
    EXPECT_EQ(check.report.verdict, c.verdict);
  }
  // Factors that do not belong to A are caught.
  const LUFactorsResult lu = LUFactors(Hilbert(6), true);
  Matrix other = Hilbert(6);
  other(3, 3) = 7.0;
  EXPECT_EQ(CheckLU(other, lu.L, lu.U, lu.map).report.verdict, "not trustworthy: L·U does not reproduce P·A");
  // So is an L with an entry above its diagonal: it is multiplied in full.
  LUFactorsResult stray = lu;
  stray.L(2, 5) = 1e-3;
  EXPECT_EQ(CheckLU(Hilbert(6), stray.L, stray.U, stray.map).report.verdict,
            "not trustworthy: L·U does not reproduce P·A");
}

TEST(KnownAnswers, QRLosesOrthogonalityOnIllConditionedMatrices) {
  struct Case {
    const char* name;
    Matrix a;
    bool lost;
    const char* verdict;
  };
  const std::vector<Case> cases = {
      {"well conditioned", Rows({{2, 1}, {1, 3}, {0, 1}}), false, kAccurate},
      // Classical Gram-Schmidt: ‖QᵀQ − I‖ grows like κ² ε, κ(H10) ≈ 1.6E+13.
      {"Hilbert 10", Hilbert(10), true, "not trustworthy: Q lost orthogonality to conditioning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRFactorsResult qr = QRFactors(c.a);
    ASSERT_TRUE(qr.factored);
    const QRCheck check = CheckQR(c.a, qr.Q, qr.R);
    SCOPED_TRACE(Lines(check.report));
    EXPECT_LE(check.residual.value, 10.0 * c.a.rows() * kEpsilon);
    EXPECT_EQ(check.lostOrthogonality, c.lost);
    EXPECT_EQ(check.report.verdict, c.verdict);
    EXPECT_EQ(HasLine(check.report, "classical Gram-Schmidt lost orthogonality"), c.lost);
  }
}

TEST(KnownAnswers, DefinitenessVerdictThatCouldFlip) {
  struct Case {
    const char* name;
    Matrix a;
    std::int32_t order;
    bool flip;
  };
  const std::vector<Case> cases = {
      {"Hilbert 6, weakest at the last order", Hilbert(6), 6, false},
      {"a pivot at rounding level", Rows({{1, 1}, {1, 1 + 1e-15}}), 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DefinitenessResult d = Definiteness(c.a);
    const DefinitenessCheck check = CheckDefiniteness(c.a, std::string(d.text));
    SCOPED_TRACE(Lines(check.report));
    EXPECT_EQ(check.weakestOrder, c.order);
    EXPECT_EQ(check.couldFlip, c.flip);
    EXPECT_EQ(check.report.verdict, c.flip ? "not trustworthy: the verdict could flip under rounding of the entries"
                                           : std::string(kAccurate));
  }
}

TEST(KnownAnswers, RotationHasComplexPairInTheSecondOpinion) {
  const double theta = 0.5;
  const Matrix a = Rotation(theta);
  const EigenvalueSearch values = FindEigenvalues(a, 5e-9, 30, -1.0);
  EXPECT_EQ(values.foundCount, 0);
  const EigenCheck check = CheckEigen(a, values.eigenvalues, Matrix(), values.foundCount, 30);
  SCOPED_TRACE(Lines(check.report));
  ASSERT_EQ(check.reference.size(), 2u);
  EXPECT_NEAR(check.reference[0].re, std::cos(theta), 1e-15);
  EXPECT_NEAR(check.reference[0].im, std::sin(theta), 1e-15);
  EXPECT_NEAR(check.reference[1].im, -std::sin(theta), 1e-15);
  EXPECT_TRUE(HasLine(check.report, "0.877582561890373 ± 0.479425538604203i"));
  EXPECT_TRUE(HasLine(check.report, "the run stopped at the cycle limit (30 cycles) with 0 of 2 eigenvalues settled"));
  EXPECT_EQ(check.report.verdict, "incomplete: 2 of 2 eigenvalues not found (see the reference library's values)");
}

TEST(KnownAnswers, WilkinsonCloseEigenvaluePair) {
  const Matrix w = WilkinsonPlus21();
  const EigenvalueSearch values = FindEigenvalues(w, 1e-14, 1000, 0.1);
  ASSERT_EQ(values.foundCount, 21);
  std::vector<std::uint32_t> seeds(21);
  for (std::size_t k = 0; k < seeds.size(); ++k) seeds[k] = static_cast<std::uint32_t>(k + 1);
  const EigenvectorSearch vectors = InverseIteration(w, values, 1e-14, 30, 1e-10, seeds);
  const EigenCheck check = CheckEigen(w, values.eigenvalues, vectors.vectors, values.foundCount, 1000);
  SCOPED_TRACE(Lines(check.report));
  // The two largest eigenvalues, 10.746194182903322 and 10.746194182903393.
  ASSERT_EQ(check.reference.size(), 21u);
  EXPECT_NEAR(check.reference[0].re, 10.746194182903393, 1e-12);
  EXPECT_NEAR(check.reference[1].re, 10.746194182903322, 1e-12);
  EXPECT_TRUE(HasLine(check.report, "the run stopped with all 21 eigenvalues settled"));
  // The close pair, 7.1E-14 apart, is named; the run found every reference value.
  EXPECT_TRUE(HasLine(check.report, "closest pair: eigenvalues 11 and 12 lie 7.1E-14 apart"));
  EXPECT_FALSE(HasLine(check.report, "missed by the run"));
  EXPECT_LE(check.residuals[10], 10.0 * 21 * kEpsilon);
  EXPECT_LE(check.residuals[11], 10.0 * 21 * kEpsilon);
  // The other close pair, 9.21..., 5.6E-11 apart: the second vector has not settled
  // in 30 solves, and its residual says so.
  EXPECT_GT(check.residuals[9], 1e3 * 21 * kEpsilon);
  EXPECT_EQ(check.report.verdict, "not trustworthy: an eigenpair's residual is larger than rounding explains");
}

TEST(KnownAnswers, SquareSystemResidual) {
  const Matrix h = Hilbert(10);
  Matrix s(10, 11);
  for (std::int32_t i = 1; i <= 10; ++i) {
    for (std::int32_t j = 1; j <= 10; ++j) s(i, j) = h(i, j);
    s(i, 11) = 1.0;
  }
  const SystemSolution x = SolveAugmented(s);
  Matrix b(10, 1);
  for (std::int32_t i = 1; i <= 10; ++i) b(i, 1) = 1.0;
  const SystemCheck check = CheckSquareSystem(h, b, x.x, "Solution");
  SCOPED_TRACE(Lines(check.report));
  EXPECT_LE(check.residual, 10.0 * 10 * kEpsilon);
  EXPECT_TRUE(Within(check.kappa, 3.5e13, 1.1));
  EXPECT_EQ(check.report.verdict, "13 digits lost to conditioning");
}

TEST(KnownAnswers, NormalEquationsLoseHalfTheDigits) {
  // Columns 1, t, t², t³ at 20 points of [0, 1]: κ(A) about 1E+03, κ(AᵀA) about 1E+07.
  const std::int32_t m = 20;
  const std::int32_t n = 7;
  Matrix a(m, n);
  Matrix s(m, n + 1);
  Matrix b(m, 1);
  for (std::int32_t i = 1; i <= m; ++i) {
    const double t = (i - 1) / static_cast<double>(m - 1);
    double p = 1.0;
    for (std::int32_t j = 1; j <= n; ++j) {
      a(i, j) = p;
      s(i, j) = p;
      p *= t;
    }
    b(i, 1) = std::exp(t);
    s(i, n + 1) = b(i, 1);
  }
  const SystemSolution x = SolveNormalEquations(s);
  const SystemCheck check = CheckNormalEquations(a, b, x.x);
  SCOPED_TRACE(Lines(check.report));
  EXPECT_TRUE(Within(check.kappa, 1e4, 10.0)) << check.kappa;
  EXPECT_DOUBLE_EQ(check.kappaNormal, check.kappa * check.kappa);
  EXPECT_EQ(check.digitsKept, DigitsLost(check.kappaNormal) - DigitsLost(check.kappa));
  EXPECT_GE(check.digitsKept, 3);
  EXPECT_TRUE(HasLine(check.report, "forming AᵀA squared away the digits: a QR-based least-squares solve would keep about"));
  ASSERT_EQ(check.leastSquares.rows(), n);
  EXPECT_NEAR(check.leastSquares(1, 1), 1.0, 1e-3);
  EXPECT_EQ(check.report.verdict, std::to_string(DigitsLost(check.kappaNormal)) + " digits lost to conditioning");
}

TEST(KnownAnswers, RoundingNoiseEntriesAreCountedAndListed) {
  Matrix x = Rows({{1, 1.1e-16, 0}, {-2e-17, 3, 0.5}});
  const NoiseScan scan = RoundingNoise(x);
  EXPECT_EQ(scan.count, 2);  // the exact zero is exact, not noise
  ASSERT_EQ(scan.entries.size(), 2u);
  EXPECT_EQ(scan.entries[0].row, 1);
  EXPECT_EQ(scan.entries[0].col, 2);
  EXPECT_EQ(scan.entries[1].row, 2);
  EXPECT_EQ(scan.entries[1].col, 1);
  std::vector<std::string> lines;
  AddNoiseLines("Inverse(A)", x, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Inverse(A): 2 entries at the level of rounding noise (|x| below n·ε·‖X‖₁ = 2.0E-15)");
  EXPECT_EQ(lines[1], "  (1, 2) = 1.1E-16 (2, 1) = -2.0E-17");
}

}  // namespace
}  // namespace mxb::checks

namespace mxb::checks {
namespace {

// Above the exact order the 1-norm is estimated: never above the true norm, and
// within a factor 3 of it on matrices whose norms are known.
TEST(KnownAnswers, EstimatedNormsStayWithinAFactorOfTheTrueOne) {
  const std::int32_t n = kExactOrder + 50;
  Matrix random(n, n);
  Matrix column(n, n);
  Matrix signs(n, n);
  std::uint64_t state = 12345;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      random(i, j) = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
      signs(i, j) = ((i + j) % 2 == 0 ? 1.0 : -1.0) * (1.0 + (i % 7));
    }
    column(i, n / 2) = 3.0;  // the whole norm in one column
    column(i, i) += 0.01;
  }
  for (const Matrix* m : {&random, &column, &signs}) {
    Operator op;
    op.rows = n;
    op.cols = n;
    op.apply = [m](const std::vector<long double>& x, std::vector<long double>& y) { MultiplyWide(*m, x, y); };
    op.applyT = [m](const std::vector<long double>& x, std::vector<long double>& y) { MultiplyWideT(*m, x, y); };
    const NormMeasure estimate = OperatorOneNorm(op);
    const double exact = OneNorm(*m);
    EXPECT_TRUE(estimate.estimated);
    EXPECT_LE(estimate.value, exact * (1.0 + 1e-12));
    EXPECT_GE(estimate.value, exact / 3.0);
  }
  // The inverse of a well-conditioned matrix of that order: estimated residuals at rounding.
  Matrix a = random;
  for (std::int32_t i = 1; i <= n; ++i) a(i, i) += n;
  const InverseResult inv = Inverse(a);
  ASSERT_TRUE(inv.inverse.has_value());
  const InverseCheck check = CheckInverse(a, *inv.inverse);
  EXPECT_TRUE(check.right.estimated);
  EXPECT_LE(check.right.value, 10.0 * n * kEpsilon);
  EXPECT_GT(check.right.value, 0.0);
  EXPECT_EQ(check.report.verdict, kAccurate);
  EXPECT_TRUE(HasLine(check.report, "(estimated)"));
}

}  // namespace
}  // namespace mxb::checks

namespace mxb::checks {
namespace {

// Random entries in [-0.5, 0.5), the same on every run.
Matrix Random(std::int32_t rows, std::int32_t cols, std::uint64_t state) {
  Matrix m(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= cols; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      m(i, j) = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    }
  }
  return m;
}

// The condition estimate's own LU, by panels over the program's teams, on orders that
// take several panels: the determinant and the estimate against the program's own.
TEST(KnownAnswers, ConditionOfLargerMatricesByPanels) {
  AssumeFreeCores(4);
  for (const std::int32_t n : {65, 150, 333}) {
    SCOPED_TRACE(n);
    Matrix a = Random(n, n, 99 + static_cast<std::uint64_t>(n));
    const Conditioning c = ConditionOne(a);
    const double det = Determinant(a).value;
    EXPECT_NEAR(static_cast<double>(c.determinant) / det, 1.0, 1e-9);
    const LUFactorsResult lu = LUFactors(a, true);
    double smallest = INFINITY;
    for (std::int32_t i = 1; i <= n; ++i) smallest = std::min(smallest, std::fabs(lu.U(i, i)));
    EXPECT_NEAR(c.smallestPivot / (smallest / LargestEntry(a)), 1.0, 1e-6);
    const double exact = OneNorm(a) * OneNorm(*Inverse(a).inverse);
    EXPECT_LE(c.kappa, exact * (1.0 + 1e-6));
    EXPECT_GE(c.kappa, exact / 3.0);
    EXPECT_FALSE(c.exactZeroPivot);
    // Two equal rows, one in a later panel: singular to working precision (the
    // library's products need not cancel to an exact 0).
    for (std::int32_t j = 1; j <= n; ++j) a(n - 1, j) = a(2, j);
    const Conditioning singular = ConditionOne(a);
    EXPECT_TRUE(singular.singular()) << singular.rcond;
    EXPECT_LE(singular.smallestPivot, 1e-12);
  }
  AssumeFreeCores(0);
}

// The norms, products and scans give the bits of their plain loops (every sum in
// long double in the order written) on a team of any size, on shapes large enough
// for a team that leave a remainder to the four rows at once.
TEST(KnownAnswers, TeamsKeepEveryBitOfThePlainLoops) {
  constexpr std::int32_t m = 401;
  constexpr std::int32_t n = 403;
  const Matrix a = Random(m, n, 7);
  std::vector<long double> x(n);
  std::vector<long double> xt(m);
  for (std::size_t j = 0; j < x.size(); ++j) x[j] = 1.0L / (1.0L + static_cast<long double>(j));
  for (std::size_t i = 0; i < xt.size(); ++i) xt[i] = (i % 3 == 0 ? -1.0L : 0.5L) + static_cast<long double>(i) / 7.0L;
  std::vector<long double> y(m, 0.0L);
  std::vector<long double> yt(n, 0.0L);
  std::vector<long double> columns(n, 0.0L);
  std::vector<long double> rows(m, 0.0L);
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      const double v = a(i, j);
      y[static_cast<std::size_t>(i - 1)] += static_cast<long double>(v) * x[static_cast<std::size_t>(j - 1)];
      yt[static_cast<std::size_t>(j - 1)] += static_cast<long double>(v) * xt[static_cast<std::size_t>(i - 1)];
      columns[static_cast<std::size_t>(j - 1)] += std::fabs(v);
      rows[static_cast<std::size_t>(i - 1)] += std::fabs(v);
    }
  }
  const double one = static_cast<double>(*std::max_element(columns.begin(), columns.end()));
  const double inf = static_cast<double>(*std::max_element(rows.begin(), rows.end()));
  // Noise in the first and the last band of rows, listed in row order.
  Matrix noisy = Random(700, 701, 8);
  noisy(1, 5) = 1e-20;
  noisy(699, 2) = -3e-20;
  noisy(700, 701) = 2e-20;
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    AssumeFreeCores(threads);
    SetThreadLimit(threads);
    (void)TakeWidestTeam();
    std::vector<long double> got;
    MultiplyWide(a, x, got);
    ASSERT_EQ(got.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_EQ(got[i], y[i]) << i;
    MultiplyWideT(a, xt, got);
    ASSERT_EQ(got.size(), yt.size());
    for (std::size_t j = 0; j < yt.size(); ++j) EXPECT_EQ(got[j], yt[j]) << j;
    EXPECT_EQ(OneNorm(a), one);
    EXPECT_EQ(InfNorm(a), inf);
    const NoiseScan scan = RoundingNoise(noisy);
    ASSERT_EQ(scan.count, 3);
    EXPECT_EQ(scan.entries[0].row, 1);
    EXPECT_EQ(scan.entries[1].row, 699);
    EXPECT_EQ(scan.entries[2].col, 701);
    // Triangles, passed over beside them, give the full products' bits.
    for (const Triangle t : {Triangle::Lower, Triangle::Upper}) {
      Matrix tri = a;
      for (std::int32_t i = 1; i <= m; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) {
          if (t == Triangle::Lower ? j > i : j < i) tri(i, j) = 0.0;
        }
      }
      EXPECT_TRUE(HasTriangle(tri, t));
      EXPECT_FALSE(HasTriangle(a, t));
      std::vector<long double> full;
      MultiplyWide(tri, x, full);
      MultiplyWide(tri, x, got, t);
      EXPECT_TRUE(got == full);
      MultiplyWideT(tri, xt, full);
      MultiplyWideT(tri, xt, got, t);
      EXPECT_TRUE(got == full);
    }
    if (threads > 1) {
      EXPECT_GT(TakeWidestTeam(), 1);
    }
  }
  SetThreadLimit(0);
  AssumeFreeCores(0);
}

}  // namespace
}  // namespace mxb::checks
