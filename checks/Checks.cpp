/*
 * Judges the results of matrix computations after the fact and puts each judgement into words. A
 * check first refuses shapes that do not fit and entries that are not finite, then measures a
 * residual in long double, divides it by the norms involved and compares it with a tolerance that
 * grows with the order. Where the residual is itself a matrix, it is not formed: an Operator that
 * applies it and its transpose to vectors goes to OperatorOneNorm. The condition number then tells
 * how many digits even a small residual leaves in doubt, and the report ends in one verdict. The
 * checks share no data; the longer ones split their progress into phases that must run in rising
 * order.
 */
#include "checks/Checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/Progress.h"

namespace mxb::checks {

namespace {

using Wide = std::vector<long double>;

// The larger side counts, so a 2000 by 100 matrix is judged with n = 2000.
double Order(const Matrix& a) { return std::max(a.rows(), a.cols()); }

// The bound for every relative residual here. At order 3, with ε = 2.2E-16, it is 10 · 3 · ε =
// 6.7E-15. It has no scale of its own, so a residual must be divided by its norms before the two
// are compared.
double Tolerance(const Matrix& a) { return kResidualFactor * Order(a) * kEpsilon; }

// Up to 15 significant digits, for values the reader may want to compare digit by digit; Number
// keeps two, enough for residuals and condition numbers.
std::string Precise(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

std::string Estimated(const NormMeasure& m) {
  return Number(m.value) + (m.estimated ? " (estimated)" : "");
}

// "small: within rounding (10·n·ε = 6.7E-15)" or "N times what rounding explains".
std::string ResidualWords(double residual, double tolerance) {
  // Tested first because a NaN fails the comparison below and would be printed as a multiple of
  // n·ε.
  if (!std::isfinite(residual)) return "not finite";
  if (residual <= tolerance) return "within rounding (10·n·ε = " + Number(tolerance) + ")";
  // Dividing the factor back out gives the residual in units of n·ε, not of the tolerance: a
  // residual three times the tolerance reads as 3.0E+01 times n·ε.
  return Number(residual / (tolerance / kResidualFactor)) + " times n·ε: more than rounding explains";
}

// Every entry is a finite number: a matrix the checks can measure.
bool Finite(const Matrix& a) { return AllFinite(a); }

// The way out for input that cannot be measured. The reason stands both as the only line and in
// the verdict, so a caller that shows just one of them still tells why; the numeric fields of the
// check keep their initial values.
CheckReport Unmeasurable(const std::string& subject, const std::string& why) {
  CheckReport r;
  r.subject = subject;
  r.lines.push_back(why);
  r.verdict = "not checked: " + why;
  return r;
}

// Takes a column number from 1, as Matrix does, and returns a vector indexed from 0. Widening a
// double to long double is exact, so nothing is rounded here.
Wide Column(const Matrix& m, std::int32_t j) {
  Wide v(static_cast<std::size_t>(m.rows()));
  for (std::int32_t i = 1; i <= m.rows(); ++i) v[static_cast<std::size_t>(i - 1)] = m(i, j);
  return v;
}

// Copies the entries in storage order, which is a vector in the mathematical sense only for a
// single column or row. Both callers have checked that x has one column before they come here.
Wide ToWide(const Matrix& m) { return Wide(m.data(), m.data() + static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols())); }

long double MaxAbs(const Wide& v) {
  long double best = 0.0L;
  for (long double e : v) best = std::max(best, std::fabs(e));
  return best;
}

// "κ₁(A) = 2.9E+07: about 7 of 16 digits may be lost (‖A‖₁‖X‖₁)", naming where the
// number comes from: the product of norms of an inverse, or the library's estimate.
std::string KappaLine(const Conditioning& c, const std::string& product) {
  // The product argument is used only when κ came from an inverse; callers whose κ is always the
  // library's estimate pass an empty text.
  return "κ₁(A) = " + Number(c.kappa) + ": " + DigitsPhrase(c.kappa) +
         (c.fromInverse ? " (" + product + ")" : std::string(" (the reference library's estimate)"));
}

// op = A·X − s·I (right) or X·A − s·I (left), for square A and X of one order.
Operator InverseResidual(const Matrix& a, const Matrix& x, long double s, bool right) {
  // The lambdas below capture the matrices behind these references, not copies, so a and x must
  // outlive the returned operator; s is captured by value. Applying the operator takes two
  // matrix-vector products, about 2n² multiplications, where forming A·X would take n³.
  const Matrix& first = right ? x : a;   // applied first
  const Matrix& second = right ? a : x;  // applied second
  Operator op;
  op.rows = a.rows();
  op.cols = a.rows();
  op.apply = [&first, &second, s](const Wide& v, Wide& y) {
    Wide t;
    MultiplyWide(first, v, t);
    MultiplyWide(second, t, y);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] -= s * v[i];
  };
  op.applyT = [&first, &second, s](const Wide& v, Wide& y) {
    Wide t;
    MultiplyWideT(second, v, t);
    MultiplyWideT(first, t, y);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] -= s * v[i];
  };
  return op;
}

InverseCheck CheckInverseScaled(const Matrix& a, const Matrix& x, bool adjoint, const std::string& subject) {
  InverseCheck c;
  if (a.rows() != a.cols() || x.rows() != a.rows() || x.cols() != a.cols()) {
    c.report = Unmeasurable(subject, "the result does not have A's shape");
    return c;
  }
  if (!Finite(a) || !Finite(x)) {
    c.report = Unmeasurable(subject, "an entry is not a finite number");
    return c;
  }
  // The adjoint's scale is det(A) from an elimination of A's own, not the task's.
  long double s = 1.0L;
  if (adjoint) {
    ProgressPhase phase(0.0, 0.4);
    c.conditioning = PivotsOne(a);
    // Must be set before the residuals below, which subtract s·I; for the plain inverse s stays 1.
    s = c.conditioning.determinant;
  }
  const double anorm = OneNorm(a);
  const double xnorm = OneNorm(x);
  const double scale = anorm * xnorm;
  {
    // The adjoint has spent the first 0.4 on its elimination, so its two residuals share the rest;
    // for the inverse they take half each.
    ProgressPhase phase(adjoint ? 0.4 : 0.0, adjoint ? 0.7 : 0.5);
    c.right = OperatorOneNorm(InverseResidual(a, x, s, true));
  }
  {
    ProgressPhase phase(adjoint ? 0.7 : 0.5, 1.0);
    c.left = OperatorOneNorm(InverseResidual(a, x, s, false));
  }
  // A scale of 0 means that A or X is a zero matrix. The residuals then stay undivided, as
  // dividing would give infinity or NaN.
  if (scale > 0.0) {
    c.right.value /= scale;
    c.left.value /= scale;
  }
  const double tolerance = Tolerance(a);
  // One good side is enough to identify X as the inverse, hence the smaller of the two.
  if (scale > 0.0 && std::min(c.right.value, c.left.value) <= tolerance) {
    // X is an inverse of A as good as rounding allows: X = A⁻¹(I + R) with R = A·X − I
    // (or the like on the left), so ‖X‖₁ is ‖A⁻¹‖₁ to within a factor 1 ± ‖R‖₁, and
    // ‖A‖₁‖X‖₁ is κ₁(A) itself, where the library's estimate is a lower bound.
    const long double kappa = adjoint ? (s != 0.0L ? static_cast<long double>(scale) / std::fabs(s)
                                                   : static_cast<long double>(INFINITY))
                                      : static_cast<long double>(scale);
    // For the adjoint, X = det(A)·A⁻¹, so the product of norms is |det(A)| times too large and is
    // divided by it. With A = diag(2, 4), det(A) = 8 and X = diag(4, 2): both norms are 4, and 16
    // / 8 = 2, which is ‖A‖₁‖A⁻¹‖₁ = 4 · 0.5. A determinant of 0 gives an infinite κ.
    c.conditioning.kappa = static_cast<double>(kappa);
    // An infinite κ becomes rcond = 0 here.
    c.conditioning.rcond = c.conditioning.kappa > 0.0 ? 1.0 / c.conditioning.kappa : INFINITY;
    c.conditioning.fromInverse = true;
  } else {
    // A result that is no inverse says nothing of A's condition: the library's
    // estimate from an elimination of A.
    ProgressPhase phase(1.0, 1.0);
    // ConditionOne replaces the whole structure, so the determinant that scaled the residuals is
    // kept aside and put back for the adjoint; otherwise the check could report another
    // determinant than the one it used.
    const long double determinant = c.conditioning.determinant;
    c.conditioning = ConditionOne(a);
    if (adjoint) c.conditioning.determinant = determinant;
  }
  CheckReport& r = c.report;
  r.subject = subject;
  const std::string target = adjoint ? "det(A)·I" : "I";
  r.lines.push_back("‖A·X − " + target + "‖₁ / (‖A‖₁‖X‖₁) = " + Estimated(c.right) + ": " +
                    ResidualWords(c.right.value, tolerance));
  r.lines.push_back("‖X·A − " + target + "‖₁ / (‖A‖₁‖X‖₁) = " + Estimated(c.left) + ": " +
                    ResidualWords(c.left.value, tolerance));
  r.lines.push_back(KappaLine(c.conditioning, adjoint ? "‖A‖₁‖X‖₁ / |det(A)|" : "‖A‖₁‖X‖₁"));
  // Singularity comes before the residuals, since no residual can vouch for the inverse of a
  // singular matrix. The next test takes the smaller residual, as above, so one line of the report
  // may exceed the tolerance while the verdict is still good.
  if (c.conditioning.singular()) {
    r.verdict = kSingular;
  } else if (std::min(c.right.value, c.left.value) > tolerance) {
    r.verdict = "not trustworthy: the residuals are larger than rounding explains";
  } else {
    r.verdict = ConditioningVerdict(c.conditioning.kappa);
  }
  return c;
}

}  // namespace

// The whole part of log10(κ), held between 0 and 16: κ = 2.9E+07 has the logarithm 7.46 and gives
// 7.
int DigitsLost(double kappa) {
  // Written as a negation so that NaN gives 0 too, along with values below 1.
  if (!(kappa >= 1.0)) return 0;
  // Infinity has to leave before the cast below, because converting it to int is undefined.
  if (!std::isfinite(kappa)) return 16;
  return std::min(16, static_cast<int>(std::floor(std::log10(kappa))));
}

// One lost digit is not worth a warning: κ = 99 still counts as accurate, κ = 100 gives 2 digits
// lost. The negated test sends NaN and infinity to the singular verdict along with κ of 1/ε and
// more.
std::string ConditioningVerdict(double kappa) {
  if (!(kappa * kEpsilon < 1.0)) return kSingular;
  const int digits = DigitsLost(kappa);
  if (digits >= 2) return std::to_string(digits) + " digits lost to conditioning";
  return kAccurate;
}

std::string Number(double value) {
  if (value == 0.0) return "0";
  if (std::isnan(value)) return "not a number";
  if (std::isinf(value)) return value > 0 ? "infinite" : "minus infinite";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1E", value);
  return buffer;
}

// Uses the same limit as ConditioningVerdict, so the phrase and the verdict of one κ agree on when
// nothing is left.
std::string DigitsPhrase(double kappa) {
  if (!(kappa * kEpsilon < 1.0)) return "all 16 digits may be lost";
  return "about " + std::to_string(DigitsLost(kappa)) + " of 16 digits may be lost";
}

InverseCheck CheckInverse(const Matrix& a, const Matrix& x) {
  return CheckInverseScaled(a, x, false, "Inverse(A)");
}

InverseCheck CheckAdjoint(const Matrix& a, const Matrix& adjoint) {
  return CheckInverseScaled(a, adjoint, true, "Adjoint(A)");
}

// Does not recompute the determinant for comparison: it reports the value it was given and judges,
// from an elimination of A, how far such a value can be relied on.
DeterminantCheck CheckDeterminant(const Matrix& a, double determinant) {
  DeterminantCheck c;
  const std::string subject = "Det(A)";
  if (a.rows() != a.cols() || !Finite(a)) {
    c.report = Unmeasurable(subject, "A is not a square matrix of finite numbers");
    return c;
  }
  c.conditioning = ConditionOne(a);
  CheckReport& r = c.report;
  r.subject = subject;
  r.lines.push_back("det(A) = " + Precise(determinant));
  r.lines.push_back(KappaLine(c.conditioning, ""));
  r.lines.push_back("smallest pivot relative to the largest entry: " + Number(c.conditioning.smallestPivot));
  if (determinant == 0.0) {
    r.lines.push_back("the determinant is exact zero only because a pivot cancelled exactly");
    // A zero determinant does not settle the verdict by itself; the conditioning still decides
    // whether A counts as singular.
    r.verdict = c.conditioning.singular() ? std::string(kSingular) : ConditioningVerdict(c.conditioning.kappa);
  } else if (c.conditioning.singular()) {
    // A determinant that is not zero is no proof of a regular matrix: when A is singular to
    // working precision, the value is only what rounding left over.
    r.lines.push_back("the determinant " + Number(determinant) +
                      " is rounding noise: A is singular to working precision");
    r.verdict = kSingular;
  } else {
    r.verdict = ConditioningVerdict(c.conditioning.kappa);
  }
  return c;
}

// Checks P·A = L·U, where the map holds P as row numbers: row i of P·A is row map(i, 1) of A. A
// may be rectangular, m by n; L is then m by m and U m by n.
LUCheck CheckLU(const Matrix& a, const Matrix& l, const Matrix& u, const Matrix& map) {
  LUCheck c;
  const std::string subject = "LU factors of A";
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  if (l.rows() != m || l.cols() != m || u.rows() != m || u.cols() != n || map.rows() != m || map.cols() != 1) {
    c.report = Unmeasurable(subject, "the factors do not match A's shape");
    return c;
  }
  std::vector<std::size_t> rows(static_cast<std::size_t>(m));
  for (std::int32_t i = 1; i <= m; ++i) {
    const double v = map(i, 1);
    // Tested before the cast below because the value becomes an index into a vector. The negated
    // range test also catches NaN, whose conversion to an integer would be undefined.
    if (!(v >= 1.0 && v <= m) || v != std::floor(v)) {
      c.report = Unmeasurable(subject, "the map of exchanges is not a permutation");
      return c;
    }
    rows[static_cast<std::size_t>(i - 1)] = static_cast<std::size_t>(v) - 1;
  }
  if (!Finite(a) || !Finite(l) || !Finite(u)) {
    c.report = Unmeasurable(subject, "an entry is not a finite number");
    return c;
  }
  // Factors that are the triangles they should be are multiplied as such; others in
  // full, so that a stray entry still shows in the residual.
  const Triangle lower = HasTriangle(l, Triangle::Lower) ? Triangle::Lower : Triangle::None;
  const Triangle upper = HasTriangle(u, Triangle::Upper) ? Triangle::Upper : Triangle::None;
  Operator op;
  op.rows = m;
  op.cols = n;
  // Computes P·(A·v) − L·(U·v). Capturing by reference is sound because the operator is used only
  // within this function, while rows, lower and upper are alive.
  op.apply = [&](const Wide& v, Wide& y) {
    Wide av;
    Wide t;
    MultiplyWide(a, v, av);
    MultiplyWide(u, v, t, upper);
    MultiplyWide(l, t, y, lower);
    // Applies P by gathering: with the map 3, 1, 2 the first entry comes from av's third, the
    // second from its first, the third from its second.
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = av[rows[i]] - y[i];
  };
  op.applyT = [&](const Wide& v, Wide& y) {
    Wide pv(v.size());
    // Pᵀ scatters where P gathers: with the map 3, 1, 2, v's first entry goes to place 3, its
    // second to place 1, its third to place 2. Gathering here as well would apply P instead of Pᵀ,
    // an error that a single exchange of two rows, being its own inverse, would not show.
    for (std::size_t i = 0; i < v.size(); ++i) pv[rows[i]] = v[i];
    Wide first;
    Wide t;
    Wide second;
    MultiplyWideT(a, pv, first);
    MultiplyWideT(l, v, t, lower);
    MultiplyWideT(u, t, second, upper);
    // The transpose takes a vector of length m and returns one of length n, so y has to get its
    // size from A's product, not from v.
    y.resize(first.size());
    for (std::size_t j = 0; j < first.size(); ++j) y[j] = first[j] - second[j];
  };
  c.residual = OperatorOneNorm(op);
  const double norm = OneNorm(a);
  if (norm > 0.0) c.residual.value /= norm;
  const double largest = LargestEntry(a);
  // Compares the largest entry of U with that of A; a zero A counts as no growth. A growth of 250
  // is read by DigitsLost as 2 digits, the least that changes the verdict below.
  c.growth = largest > 0.0 ? LargestEntry(u) / largest : 1.0;
  const double tolerance = Tolerance(a);
  CheckReport& r = c.report;
  r.subject = subject;
  r.lines.push_back("‖P·A − L·U‖₁ / ‖A‖₁ = " + Estimated(c.residual) + ": " + ResidualWords(c.residual.value, tolerance));
  r.lines.push_back("growth factor max|U| / max|A| = " + Number(c.growth));
  const int growthDigits = DigitsLost(c.growth);
  if (c.residual.value > tolerance) {
    r.verdict = "not trustworthy: L·U does not reproduce P·A";
  } else if (growthDigits >= 2) {
    r.verdict = std::to_string(growthDigits) + " digits lost to growth in the elimination";
  } else {
    r.verdict = kAccurate;
  }
  return c;
}

// Expects the thin form: Q of A's shape, m by n, and R square of order n. Two things are measured
// apart, since Q·R can reproduce A closely while the columns of Q are no longer orthogonal.
QRCheck CheckQR(const Matrix& a, const Matrix& q, const Matrix& r) {
  QRCheck c;
  const std::string subject = "QR factors of A";
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  if (q.rows() != m || q.cols() != n || r.rows() != n || r.cols() != n) {
    c.report = Unmeasurable(subject, "the factors do not match A's shape");
    return c;
  }
  if (!Finite(a) || !Finite(q) || !Finite(r)) {
    c.report = Unmeasurable(subject, "an entry is not a finite number");
    return c;
  }
  const Triangle upper = HasTriangle(r, Triangle::Upper) ? Triangle::Upper : Triangle::None;
  Operator residual;
  residual.rows = m;
  residual.cols = n;
  residual.apply = [&](const Wide& v, Wide& y) {
    Wide av;
    Wide t;
    MultiplyWide(a, v, av);
    MultiplyWide(r, v, t, upper);
    MultiplyWide(q, t, y);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = av[i] - y[i];
  };
  residual.applyT = [&](const Wide& v, Wide& y) {
    Wide first;
    Wide t;
    MultiplyWideT(a, v, first);
    MultiplyWideT(q, v, t);
    MultiplyWideT(r, t, y, upper);
    for (std::size_t j = 0; j < y.size(); ++j) y[j] = first[j] - y[j];
  };
  Operator orthogonality;
  orthogonality.rows = n;
  orthogonality.cols = n;
  orthogonality.apply = [&](const Wide& v, Wide& y) {
    Wide t;
    MultiplyWide(q, v, t);
    MultiplyWideT(q, t, y);
    for (std::size_t j = 0; j < y.size(); ++j) y[j] -= v[j];
  };
  orthogonality.applyT = orthogonality.apply;
  {
    ProgressPhase phase(0.0, 0.5);
    c.residual = OperatorOneNorm(residual);
  }
  {
    ProgressPhase phase(0.5, 1.0);
    c.orthogonality = OperatorOneNorm(orthogonality);
  }
  const double norm = OneNorm(a);
  if (norm > 0.0) c.residual.value /= norm;
  c.kappa = TriangularConditionOne(r);
  const double tolerance = Tolerance(a);
  // Negated, so that a NaN counts as lost orthogonality and not as a pass.
  c.lostOrthogonality = !(c.orthogonality.value <= tolerance);
  CheckReport& rep = c.report;
  rep.subject = subject;
  rep.lines.push_back("‖A − Q·R‖₁ / ‖A‖₁ = " + Estimated(c.residual) + ": " + ResidualWords(c.residual.value, tolerance));
  rep.lines.push_back("‖QᵀQ − I‖₁ = " + Estimated(c.orthogonality) + ": " + ResidualWords(c.orthogonality.value, tolerance));
  rep.lines.push_back("κ₁(R) = " + Number(c.kappa) + ": " + DigitsPhrase(c.kappa));
  if (c.lostOrthogonality) {
    rep.lines.push_back("classical Gram-Schmidt lost orthogonality, as it does on an ill-conditioned A");
  }
  if (c.residual.value > tolerance) {
    rep.verdict = "not trustworthy: Q·R does not reproduce A";
  } else if (c.lostOrthogonality) {
    // The departure from orthogonality in units of ε, read as digits: 1E-10 / 2.2E-16 = 4.5E+05
    // gives 5 digits. Just above the tolerance at order 3, some 30 ε, the count would be 1; the
    // floor of 2 below keeps the wording in line with ConditioningVerdict, which never speaks of a
    // single digit.
    const int digits = DigitsLost(c.orthogonality.value / kEpsilon);
    rep.verdict = digits >= 8 ? "not trustworthy: Q lost orthogonality to conditioning"
                              : std::to_string(std::max(digits, 2)) + " digits lost to conditioning";
  } else {
    rep.verdict = kAccurate;
  }
  return c;
}

// Looks for the pivot d(k)/d(k − 1) closest to 0, since its sign is the one rounding could turn.
// The classification is only quoted in the report, not compared with the pivots. For rows (1, 2)
// and (2, 4) the pivots are 1 and 0 and the largest entry is 4: the relative sizes are 0.25 and 0,
// so order 2 is the weakest and the verdict could flip.
DefinitenessCheck CheckDefiniteness(const Matrix& a, const std::string& classification) {
  DefinitenessCheck c;
  const std::string subject = "Definiteness of A";
  const std::int32_t n = a.rows();
  if (a.cols() != n || !Finite(a)) {
    c.report = Unmeasurable(subject, "A is not a square matrix of finite numbers");
    return c;
  }
  const std::vector<double> pivots = LeadingPivots(a);
  const double largest = LargestEntry(a);
  double weakest = INFINITY;
  for (std::size_t k = 0; k < pivots.size(); ++k) {
    // Stops at the first pivot that is not finite; only the orders before it are judged.
    if (!std::isfinite(pivots[k])) break;
    const double relative = largest > 0.0 ? std::fabs(pivots[k]) / largest : 0.0;
    // The strict comparison keeps the lowest order when several pivots are equally small.
    if (relative < weakest) {
      weakest = relative;
      c.weakestOrder = static_cast<std::int32_t>(k + 1);
    }
  }
  CheckReport& r = c.report;
  r.subject = subject;
  r.lines.push_back("classification: " + classification);
  // Orders count from 1, so 0 means that the loop accepted no pivot and there is nothing to quote
  // below.
  if (c.weakestOrder == 0) {
    r.verdict = "not checked: the leading minors are not finite numbers";
    return c;
  }
  c.weakestPivot = weakest;
  const std::int32_t q = c.weakestOrder;
  const auto pivot = [&pivots](std::int32_t order) { return pivots[static_cast<std::size_t>(order - 1)]; };
  // The pivots on either side show whether the weak one stands out. At order 3 of 5 the text gives
  // d(3)/d(2) beside d(2)/d(1) and d(4)/d(3); the first and the last order have only one
  // neighbour.
  std::string around = "d(" + std::to_string(q) + ")/d(" + std::to_string(q - 1) + ") = " + Number(pivot(q));
  if (q > 1) around += ", beside d(" + std::to_string(q - 1) + ")/d(" + std::to_string(q - 2) + ") = " + Number(pivot(q - 1));
  if (q < static_cast<std::int32_t>(pivots.size())) {
    around += " and d(" + std::to_string(q + 1) + ")/d(" + std::to_string(q) + ") = " + Number(pivot(q + 1));
  }
  r.lines.push_back("smallest leading minor relative to its neighbours, at order " + std::to_string(q) + ": " + around);
  r.lines.push_back("that pivot relative to the largest entry: " + Number(weakest));
  c.couldFlip = !(weakest > Tolerance(a));
  if (c.couldFlip) {
    r.lines.push_back("that pivot lies within rounding of 0: its sign, and the verdict, could flip");
    r.verdict = "not trustworthy: the verdict could flip under rounding of the entries";
  } else {
    r.lines.push_back("every pivot stands clear of rounding: the verdict cannot flip");
    r.verdict = kAccurate;
  }
  return c;
}

EigenCheck CheckEigen(const Matrix& a, const Matrix& values, const Matrix& vectors,
                      std::int32_t found, std::int32_t cycleLimit) {
  EigenCheck c;
  const std::string subject = "Eigen(A)";
  const std::int32_t n = a.rows();
  if (a.cols() != n || !Finite(a)) {
    c.report = Unmeasurable(subject, "A is not a square matrix of finite numbers");
    return c;
  }
  // Only pairs with both a value and a vector are measured. Vectors of the wrong height give 0
  // pairs, and the report continues without residuals instead of being refused.
  const std::int32_t pairs = vectors.rows() == n ? std::min({found, vectors.cols(), values.rows()}) : 0;
  const double norm = OneNorm(a);
  c.residuals.assign(static_cast<std::size_t>(std::max(pairs, 0)), 0.0);
  {
    ProgressPhase phase(0.0, 0.5);
    for (std::int32_t k = 1; k <= pairs; ++k) {
      const Wide v = Column(vectors, k);
      Wide av;
      MultiplyWide(a, v, av);
      const long double lambda = values(k, 1);
      long double rnorm = 0.0L;
      long double vnorm = 0.0L;
      for (std::size_t i = 0; i < v.size(); ++i) {
        rnorm += std::fabs(av[i] - lambda * v[i]);
        vnorm += std::fabs(v[i]);
      }
      const long double scale = static_cast<long double>(norm) * vnorm;
      // Dividing by ‖v‖₁ makes the residual independent of the vector's length, so the vectors
      // need not be normalized.
      c.residuals[static_cast<std::size_t>(k - 1)] = static_cast<double>(scale > 0.0L ? rnorm / scale : rnorm);
      ReportProgress(k, pairs);
    }
  }
  {
    ProgressPhase phase(0.5, 1.0);
    c.reference = ReferenceEigenvalues(a);
  }
  // A found value matches a reference value within 1e-8 of A's norm: with a norm of 50, within
  // 5E-07. The floor keeps the reach above 0 for a zero matrix.
  const double reach = 1e-8 * std::max(norm, 1e-300);
  for (const ComplexValue& z : c.reference) {
    bool hit = false;
    if (z.im == 0.0) {
      // Runs over the found values even where no vector belongs to them, since only the values are
      // compared. Each reference value is looked up on its own, so one found value can match both
      // copies of a double eigenvalue.
      for (std::int32_t k = 1; k <= std::min(found, values.rows()); ++k) {
        if (std::fabs(values(k, 1) - z.re) <= reach) hit = true;
      }
    }
    // One entry for each reference value, in the same order, because the report below reads both
    // lists with one index.
    c.referenceFound.push_back(hit);
  }
  const double tolerance = Tolerance(a);
  CheckReport& r = c.report;
  r.subject = subject;
  if (found >= n) {
    r.lines.push_back("the run stopped with all " + std::to_string(n) + " eigenvalues settled");
  } else {
    r.lines.push_back("the run stopped at the cycle limit (" + std::to_string(cycleLimit) + " cycles) with " +
                      std::to_string(found) + " of " + std::to_string(n) + " eigenvalues settled");
  }
  double worst = 0.0;
  for (std::int32_t k = 1; k <= pairs; ++k) {
    const double res = c.residuals[static_cast<std::size_t>(k - 1)];
    worst = std::max(worst, res);
    r.lines.push_back("pair " + std::to_string(k) + ": λ = " + Precise(values(k, 1)) +
                      ", ‖A·v − λ·v‖₁ / (‖A‖₁‖v‖₁) = " + Number(res));
  }
  // The closest pair of the values found: inverse iteration hardly tells their vectors apart.
  double gap = INFINITY;
  // Stays 0 when fewer than two values were found; the report line below depends on that.
  std::int32_t gi = 0;
  std::int32_t gj = 0;
  for (std::int32_t i = 1; i <= std::min(found, values.rows()); ++i) {
    for (std::int32_t j = i + 1; j <= std::min(found, values.rows()); ++j) {
      const double d = std::fabs(values(i, 1) - values(j, 1));
      if (d < gap) {
        gap = d;
        gi = i;
        gj = j;
      }
    }
  }
  // The square root of ε is about 1.5E-08, so with a norm of 10 two values count as close when
  // they lie within 1.5E-07 of each other.
  if (gi > 0 && gap <= std::sqrt(kEpsilon) * norm) {
    r.lines.push_back("closest pair: eigenvalues " + std::to_string(gi) + " and " + std::to_string(gj) +
                      " lie " + Number(gap) + " apart: their eigenvectors are sensitive to rounding");
  }
  r.lines.push_back("second opinion, the eigenvalues from the reference library (" + ReferenceLibrary() + "):");
  if (c.reference.empty()) r.lines.push_back("  the reference library did not converge");
  for (std::size_t k = 0; k < c.reference.size(); ++k) {
    const ComplexValue& z = c.reference[k];
    // A real matrix has its complex eigenvalues in conjugate pairs, so the one with the positive
    // imaginary part, printed with ±, stands for both.
    if (z.im < 0.0) continue;  // shown with its partner
    std::string text = "  " + Precise(z.re);
    if (z.im > 0.0) text += " ± " + Precise(z.im) + "i";
    if (z.im > 0.0) {
      text += "  (complex: not sought by the run)";
    } else if (!c.referenceFound[k]) {
      text += "  (missed by the run)";
    }
    r.lines.push_back(text);
  }
  // A bad residual outranks a missing value, because it puts in doubt what was found. The count of
  // missing values below includes complex ones: a rotation of the plane by 90 degrees has no real
  // eigenvalue and gives 2 of 2 not found.
  if (worst > tolerance) {
    r.verdict = "not trustworthy: an eigenpair's residual is larger than rounding explains";
  } else if (found < n) {
    r.verdict = "incomplete: " + std::to_string(n - found) + " of " + std::to_string(n) +
                " eigenvalues not found (see the reference library's values)";
  } else {
    r.verdict = kAccurate;
  }
  return c;
}

SystemCheck CheckSquareSystem(const Matrix& a, const Matrix& b, const Matrix& x, const std::string& subject) {
  SystemCheck c;
  const std::int32_t n = a.rows();
  if (a.cols() != n || b.rows() != n || x.rows() != n || b.cols() != 1 || x.cols() != 1) {
    c.report = Unmeasurable(subject, "the solution does not match the system's shape");
    return c;
  }
  if (!Finite(a) || !Finite(b) || !Finite(x)) {
    c.report = Unmeasurable(subject, "an entry is not a finite number");
    return c;
  }
  Wide ax;
  MultiplyWide(a, ToWide(x), ax);
  for (std::size_t i = 0; i < ax.size(); ++i) ax[i] -= b.data()[i];
  // The right-hand side is part of the scale, so the residual is measured against the size of the
  // terms that cancel in it. For 2x = 6 and x = 3.001 it is 0.002 / (6.002 + 6) = 1.7E-04. The
  // cast makes the product of norms a long double one.
  const long double scale = static_cast<long double>(InfNorm(a)) * InfNorm(x) + InfNorm(b);
  // The scale is 0 only when b and the product of the norms vanish; the residual is then left
  // undivided.
  c.residual = static_cast<double>(scale > 0.0L ? MaxAbs(ax) / scale : MaxAbs(ax));
  const Conditioning cond = ConditionOne(a);
  c.kappa = cond.kappa;
  CheckReport& r = c.report;
  r.subject = subject;
  r.lines.push_back("‖A·x − b‖∞ / (‖A‖∞‖x‖∞ + ‖b‖∞) = " + Number(c.residual) + ": " +
                    ResidualWords(c.residual, Tolerance(a)));
  r.lines.push_back(KappaLine(cond, ""));
  if (cond.singular()) {
    r.verdict = kSingular;
  } else if (c.residual > Tolerance(a)) {
    r.verdict = "not trustworthy: the residual is larger than rounding explains";
  } else {
    r.verdict = ConditioningVerdict(c.kappa);
  }
  return c;
}

// Judges a least-squares solution, for which A·x − b may rightly be large; what has to vanish is
// Aᵀ(A·x − b). For the equations x = 1 and x = 3 the solution is 2: the residual is (1, −1), and
// its product with Aᵀ is 0. Systems with more unknowns than equations are refused.
SystemCheck CheckNormalEquations(const Matrix& a, const Matrix& b, const Matrix& x) {
  SystemCheck c;
  const std::string subject = "Solution by the normal equations";
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  if (n > m || b.rows() != m || x.rows() != n || b.cols() != 1 || x.cols() != 1) {
    c.report = Unmeasurable(subject, "the solution does not match the system's shape");
    return c;
  }
  if (!Finite(a) || !Finite(b) || !Finite(x)) {
    c.report = Unmeasurable(subject, "an entry is not a finite number");
    return c;
  }
  Wide residual;
  MultiplyWide(a, ToWide(x), residual);
  for (std::size_t i = 0; i < residual.size(); ++i) residual[i] -= b.data()[i];
  Wide gradient;
  MultiplyWideT(a, residual, gradient);
  const long double scale = static_cast<long double>(InfNorm(a)) * InfNorm(x) + InfNorm(b);
  c.residual = static_cast<double>(scale > 0.0L ? MaxAbs(residual) / scale : MaxAbs(residual));
  // The product with Aᵀ brings in one more factor ‖A‖∞, so the scale needs it as well.
  const long double gscale = static_cast<long double>(InfNorm(a)) * scale;
  c.normalResidual = static_cast<double>(gscale > 0.0L ? MaxAbs(gradient) / gscale : MaxAbs(gradient));
  c.kappa = RectangularConditionOne(a);
  c.kappaNormal = c.kappa * c.kappa;
  // Without a finite κ the reference solver is not called, and the empty matrix drops its lines
  // from the report.
  c.leastSquares = std::isfinite(c.kappa) ? ReferenceLeastSquares(a, b) : Matrix();
  const int lostNormal = DigitsLost(c.kappaNormal);
  const int lostQR = DigitsLost(c.kappa);
  // What a method working on A itself would save over one working on AᵀA. With κ = 3E+05, κ² =
  // 9E+10 costs 10 digits and κ costs 5, so 5 are kept. The cap of 16 narrows the gap for large κ:
  // 3E+12 gives 16 − 12 = 4.
  c.digitsKept = lostNormal - lostQR;
  CheckReport& r = c.report;
  r.subject = subject;
  r.lines.push_back("‖A·x − b‖∞ / (‖A‖∞‖x‖∞ + ‖b‖∞) = " + Number(c.residual) +
                    " (the least-squares residual need not be small)");
  r.lines.push_back("‖Aᵀ(A·x − b)‖∞ / (‖A‖∞(‖A‖∞‖x‖∞ + ‖b‖∞)) = " + Number(c.normalResidual) + ": " +
                    ResidualWords(c.normalResidual, Tolerance(a)));
  r.lines.push_back("κ(A) = " + Number(c.kappa) + ", κ(AᵀA) ≈ κ(A)² = " + Number(c.kappaNormal) + ": " +
                    DigitsPhrase(c.kappaNormal));
  if (lostNormal >= 2 && c.digitsKept >= 1) {
    r.lines.push_back("forming AᵀA squared away the digits: a QR-based least-squares solve would keep about " +
                      std::to_string(c.digitsKept) + " more digits");
  }
  if (!c.leastSquares.empty()) {
    r.lines.push_back("QR-based least-squares solution from the reference library (" + ReferenceLibrary() + "):");
    for (std::int32_t i = 1; i <= n; ++i) {
      r.lines.push_back("  x(" + std::to_string(i) + ") = " + Precise(c.leastSquares(i, 1)) + "   (this one: " +
                        Precise(x(i, 1)) + ")");
    }
  }
  // The square decides, because the equations solved were those of AᵀA: κ² · ε reaches 1 at a κ of
  // about 6.7E+07, where A itself is still far from singular.
  if (!std::isfinite(c.kappa) || !(c.kappaNormal * kEpsilon < 1.0)) {
    r.verdict = "not trustworthy: AᵀA is singular to working precision";
  } else {
    r.verdict = ConditioningVerdict(c.kappaNormal);
  }
  return c;
}

// Appends to the caller's lines and gives no verdict: one line when nothing is found, otherwise a
// count and a list.
void AddNoiseLines(const std::string& grid, const Matrix& x, std::vector<std::string>& lines) {
  const NoiseScan scan = RoundingNoise(x);
  if (scan.count == 0) {
    lines.push_back(grid + ": no entries at the level of rounding noise");
    return;
  }
  lines.push_back(grid + ": " + std::to_string(scan.count) + (scan.count == 1 ? " entry" : " entries") +
                  " at the level of rounding noise (|x| below n·ε·‖X‖₁ = " + Number(scan.threshold) + ")");
  std::string list = " ";
  for (const NoiseEntry& e : scan.entries) {
    list += " (" + std::to_string(e.row) + ", " + std::to_string(e.col) + ") = " + Number(e.value);
  }
  // The scan may count more entries than it lists: a count of 12 with 10 listed ends in "and 2
  // more".
  if (scan.count > static_cast<std::int64_t>(scan.entries.size())) {
    list += " and " + std::to_string(scan.count - static_cast<std::int64_t>(scan.entries.size())) + " more";
  }
  lines.push_back(list);
}

}  // namespace mxb::checks
