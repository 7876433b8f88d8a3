/*
 * Exact linear algebra on matrices of rationals, carried out with GMP integers and fractions, so a
 * test against zero is a true test and no tolerance appears. Determinant and inverse first scale
 * the rows to integers and eliminate without fractions, which keeps the intermediate numbers to
 * minors of the scaled matrix; LU, echelon form and characteristic polynomial work on the
 * rationals themselves. The echelon form also feeds the linear solver and the adjoint of a
 * singular matrix. Long loops report progress as they go. The work estimate at the end predicts
 * bit lengths and bytes from the entries without running a task.
 */
#include "exact/ExactAlgebra.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/Progress.h"

namespace mxb {

namespace {

using Row = std::vector<mpz_class>;

// The rows of a scaled to integers: row i times the least common multiple d[i] of its
// denominators. Entries row by row, cols wide.
struct IntegerRows {
  std::vector<mpz_class> entries;
  // Kept in the order of the original rows, even after rows of entries have been exchanged.
  std::vector<mpz_class> scale;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  mpz_class& at(std::int32_t i, std::int32_t j) {  // 0-based
    return entries[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                   static_cast<std::size_t>(j)];
  }
};

// The extra columns on the right start at 0 and are not scaled. A row (1/2, 1/3) gets d = 6 and
// becomes (3, 2).
IntegerRows ToIntegerRows(const RationalMatrix& a, std::int32_t extraCols = 0) {
  IntegerRows r;
  r.rows = a.rows();
  r.cols = a.cols() + extraCols;
  r.entries.resize(static_cast<std::size_t>(r.rows) * static_cast<std::size_t>(r.cols));
  r.scale.resize(static_cast<std::size_t>(r.rows));
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    mpz_class d = 1;
    for (std::int32_t j = 1; j <= a.cols(); ++j) {
      mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), a(i, j).get_den_mpz_t());
    }
    for (std::int32_t j = 1; j <= a.cols(); ++j) {
      mpz_class& e = r.at(i - 1, j - 1);
      // d is a multiple of the denominator, so the quotient is exact: for 1/3 with d = 6 it is 2,
      // then multiplied by the numerator.
      mpz_divexact(e.get_mpz_t(), d.get_mpz_t(), a(i, j).get_den_mpz_t());
      e *= a(i, j).get_num();
    }
    r.scale[static_cast<std::size_t>(i - 1)] = std::move(d);
  }
  return r;
}

// Exchanges the entries but leaves scale alone. The determinant needs just the product of the
// scales, and the inverse needs them by original row, so moving them here would spoil the inverse.
void SwapRows(IntegerRows& m, std::int32_t p, std::int32_t q) {
  for (std::int32_t j = 0; j < m.cols; ++j) mpz_swap(m.at(p, j).get_mpz_t(), m.at(q, j).get_mpz_t());
}

// log2 |z|, -infinity for 0.
double Log2(const mpz_class& z) {
  if (z == 0) return -HUGE_VAL;
  long e = 0;
  // Splitting z into a fraction in [0.5, 1) and a power of two keeps integers too large for a
  // double from overflowing. For z = 8 that is 0.5 and e = 4, giving -1 + 4 = 3.
  const double m = mpz_get_d_2exp(&e, z.get_mpz_t());
  return std::log2(std::fabs(m)) + static_cast<double>(e);
}

int CompareMagnitude(const Rational& x, const Rational& y) {
  // |x| against |y| for y >= 0.
  return x >= 0 ? cmp(x, y) : cmp(Rational(-x), y);
}

}  // namespace

// Bareiss elimination on the integer rows of a square matrix; the last pivot is their determinant
// up to the sign of the row exchanges. For (1/2, 1/3), (1, 2) the integer rows are (3, 2) with
// scale 6 and (1, 2) with scale 1; the step gives 2 * 3 - 1 * 2 = 4, and 4 / 6 = 2/3. An empty
// matrix has determinant 1.
Rational ExactDeterminant(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  if (n == 0) return 1;
  IntegerRows m = ToIntegerRows(a);
  mpz_class previous = 1;
  bool negative = false;
  for (std::int32_t k = 0; k < n; ++k) {
    ReportProgress(k, n);
    // With exact arithmetic the first nonzero entry serves as pivot; its size does not matter for
    // accuracy.
    std::int32_t p = k;
    while (p < n && m.at(p, k) == 0) ++p;
    // A column with no pivot left makes the matrix singular.
    if (p == n) return 0;
    if (p != k) {
      SwapRows(m, p, k);
      negative = !negative;
    }
    // The pointers stay good through the update, since it writes just to rows below k and columns
    // right of k. The entries under the pivot are left as they are, because no later step computes
    // with them.
    mpz_srcptr pivot = m.at(k, k).get_mpz_t();
    for (std::int32_t i = k + 1; i < n; ++i) {
      mpz_srcptr below = m.at(i, k).get_mpz_t();
      for (std::int32_t j = k + 1; j < n; ++j) {
        mpz_ptr e = m.at(i, j).get_mpz_t();
        mpz_mul(e, e, pivot);
        mpz_submul(e, below, m.at(k, j).get_mpz_t());
        // The pivot of the step before divides this difference exactly, by Sylvester's identity.
        // In the first step that divisor would be 1.
        if (k > 0) mpz_divexact(e, e, previous.get_mpz_t());
      }
    }
    previous = m.at(k, k);
  }
  // Scaling row i by d[i] multiplied the determinant by d[i], so the product of the scales is
  // divided out again.
  mpz_class scale = 1;
  for (const mpz_class& d : m.scale) scale *= d;
  Rational det(negative ? mpz_class(-previous) : previous, scale);
  det.canonicalize();
  return det;
}

// Gives nothing for a singular matrix. For the single entry 2/3 the scaled row is (2 | 1) with
// scale 3, and the result is 1 * 3 / 2 = 3/2.
std::optional<RationalMatrix> ExactInverse(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  // Fraction-free Gauss-Jordan on [D A | I]: after step k every row i != k is
  // (pivot * row_i - a_ik * row_k) / previous pivot, an exact division, and the left
  // block ends as det(P D A) I, the right one as det(P D A) (D A)^-1.
  IntegerRows m = ToIntegerRows(a, n);
  for (std::int32_t i = 0; i < n; ++i) m.at(i, n + i) = 1;
  mpz_class previous = 1;
  mpz_class t;
  for (std::int32_t k = 0; k < n; ++k) {
    ReportProgress(k, n);
    std::int32_t p = k;
    while (p < n && m.at(p, k) == 0) ++p;
    if (p == n) return std::nullopt;
    if (p != k) SwapRows(m, p, k);
    mpz_srcptr pivot = m.at(k, k).get_mpz_t();
    // Rows above the pivot are updated too. Their diagonal entry equals the previous pivot, so
    // pivot * previous / previous turns it into the new pivot; at the end the whole diagonal holds
    // the last one, which is why a single denominator serves the whole inverse.
    for (std::int32_t i = 0; i < n; ++i) {
      if (i == k) continue;
      mpz_class factor = m.at(i, k);
      for (std::int32_t j = 0; j < 2 * n; ++j) {
        // Column k is left out here and set to 0 after the loop, where the formula would give
        // pivot * factor - factor * pivot.
        if (j == k) continue;
        mpz_ptr e = m.at(i, j).get_mpz_t();
        mpz_mul(e, e, pivot);
        mpz_submul(e, factor.get_mpz_t(), m.at(k, j).get_mpz_t());
        if (k > 0) mpz_divexact(e, e, previous.get_mpz_t());
      }
      m.at(i, k) = 0;
    }
    previous = m.at(k, k);
  }
  // A^-1 = (D A)^-1 D: column j takes the scale of row j.
  RationalMatrix inverse(n, n);
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = 0; j < n; ++j) {
      Rational& e = inverse(i + 1, j + 1);
      e.get_num() = m.at(i, n + j) * m.scale[static_cast<std::size_t>(j)];
      e.get_den() = previous;
      // The last pivot can be negative and can share factors with the numerator; GMP's rational
      // arithmetic expects a positive denominator and lowest terms.
      e.canonicalize();
    }
  }
  return inverse;
}

// For a nonsingular matrix this is det(A) A^-1. The adjoint of a 1 by 1 matrix is 1 whatever its
// entry, 0 included, so that case is answered first.
RationalMatrix ExactAdjoint(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  if (n == 1) return RationalMatrix::Identity(1);
  const Rational det = ExactDeterminant(a);
  if (det != 0) {
    // A nonzero determinant guarantees that the inverse exists, so the optional can be read
    // without a test.
    RationalMatrix adj = *ExactInverse(a);
    for (std::int32_t i = 1; i <= n; ++i) {
      for (std::int32_t j = 1; j <= n; ++j) adj(i, j) *= det;
    }
    return adj;
  }
  // Singular: the adjoint is 0 below rank n - 1; at rank n - 1 it is c v w^T, with v
  // spanning the null space of A and w that of A^T, and c fixed by one cofactor.
  RationalMatrix adj(n, n);
  // For rows (1, 2), (2, 4) both null vectors are (-2, 1), so i = j = 1. The minor is 4, c = 4 /
  // ((-2) * (-2)) = 1, and the adjoint gets rows (4, -2), (-2, 1).
  const ExactEchelon right = ExactRowEchelon(a);
  if (right.rank < n - 1) return adj;
  const ExactEchelon left = ExactRowEchelon(ExactTranspose(a));
  // At rank n - 1 the null space is one column with a 1 in its free position, so both searches
  // stop within the vector. A nonzero component is needed because c is found by dividing by it.
  std::int32_t i = 1;
  while (right.nullSpace(i, 1) == 0) ++i;
  std::int32_t j = 1;
  while (left.nullSpace(j, 1) == 0) ++j;
  // adj(i, j) is the cofactor of entry (j, i): A without row j and column i.
  RationalMatrix minor(n - 1, n - 1);
  // mr and mc count the rows and columns of the minor, and stand still where row j or column i of
  // A is passed over.
  for (std::int32_t r = 1, mr = 1; r <= n; ++r) {
    if (r == j) continue;
    for (std::int32_t c = 1, mc = 1; c <= n; ++c) {
      if (c == i) continue;
      minor(mr, mc++) = a(r, c);
    }
    ++mr;
  }
  Rational cofactor = ExactDeterminant(minor);
  if ((i + j) % 2 != 0) cofactor = -cofactor;
  const Rational c = cofactor / (right.nullSpace(i, 1) * left.nullSpace(j, 1));
  for (std::int32_t r = 1; r <= n; ++r) {
    for (std::int32_t s = 1; s <= n; ++s) adj(r, s) = c * right.nullSpace(r, 1) * left.nullSpace(s, 1);
  }
  return adj;
}

// The result takes its shape from a, so b must have the same shape; the same holds for the
// difference.
RationalMatrix ExactSum(const RationalMatrix& a, const RationalMatrix& b) {
  RationalMatrix s(a.rows(), a.cols());
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) s(i, j) = a(i, j) + b(i, j);
  }
  return s;
}

RationalMatrix ExactDifference(const RationalMatrix& a, const RationalMatrix& b) {
  RationalMatrix s(a.rows(), a.cols());
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) s(i, j) = a(i, j) - b(i, j);
  }
  return s;
}

// b needs as many rows as a has columns. The middle loop runs over k so that a zero in a skips a
// whole row of b.
RationalMatrix ExactProduct(const RationalMatrix& a, const RationalMatrix& b) {
  RationalMatrix c(a.rows(), b.cols());
  Rational t;
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    ReportProgress(i - 1, a.rows());
    for (std::int32_t k = 1; k <= a.cols(); ++k) {
      const Rational& aik = a(i, k);
      if (aik == 0) continue;
      for (std::int32_t j = 1; j <= b.cols(); ++j) {
        if (b(k, j) == 0) continue;
        mpq_mul(t.get_mpq_t(), aik.get_mpq_t(), b(k, j).get_mpq_t());
        c(i, j) += t;
      }
    }
  }
  return c;
}

RationalMatrix ExactTranspose(const RationalMatrix& a) {
  RationalMatrix t(a.cols(), a.rows());
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) t(j, i) = a(i, j);
  }
  return t;
}

// Finds P A = L U, with L of order m and U shaped like A. While eliminating, U also stores the
// multipliers below its diagonal, and they move to L at the end. With pivoting, rows (1, 2), (3,
// 4) are exchanged, so the map is (2, 1); the multiplier is 1/3 and U has rows (3, 4), (0, 2/3).
ExactLU ExactLUFactors(const RationalMatrix& a, bool pivoting) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  const std::int32_t s = std::min(m, n);
  ExactLU r;
  r.U = a;
  r.map.resize(static_cast<std::size_t>(m));
  for (std::int32_t i = 1; i <= m; ++i) r.map[static_cast<std::size_t>(i - 1)] = i;
  RationalMatrix& u = r.U;
  Rational g, f;
  for (std::int32_t k = 1; k <= s; ++k) {
    ReportProgress(k - 1, s);
    g = abs(u(k, k));
    // A zero pivot without pivoting is acceptable if the column below it is zero as well, since
    // there is nothing to eliminate. Otherwise no multiplier could clear the column, and the
    // result goes back without L and P and with U partly reduced.
    if (!pivoting && g == 0) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        if (u(i, k) != 0) return r;  // not factored
      }
    }
    std::int32_t p = k;
    if (pivoting) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        // The strict comparison leaves the pivot in the higher row on a tie, which avoids a
        // needless exchange.
        if (CompareMagnitude(u(i, k), g) > 0) {
          g = abs(u(i, k));
          p = i;
        }
      }
    }
    // Here the column is zero from row k down, so its multipliers are already the zeros standing
    // in it.
    if (g == 0) continue;
    if (p != k) {
      ++r.rowExchanges;
      // The whole row is exchanged, including the multipliers to the left of column k; they must
      // travel with their row for L to fit the final row order.
      for (std::int32_t j = 1; j <= n; ++j) std::swap(u(k, j), u(p, j));
      std::swap(r.map[static_cast<std::size_t>(k - 1)], r.map[static_cast<std::size_t>(p - 1)]);
    }
    for (std::int32_t i = k + 1; i <= m; ++i) {
      f = u(i, k) / u(k, k);
      u(i, k) = f;
      if (f == 0) continue;
      for (std::int32_t j = k + 1; j <= n; ++j) u(i, j) -= f * u(k, j);
    }
  }
  r.L = RationalMatrix(m, m);
  for (std::int32_t i = 1; i <= m; ++i) {
    r.L(i, i) = 1;
    // Multipliers exist in the first s columns at most. With more rows than columns, the remaining
    // columns of L have just their 1 on the diagonal.
    for (std::int32_t j = 1; j <= std::min(i - 1, s); ++j) {
      r.L(i, j) = u(i, j);
      u(i, j) = 0;
    }
  }
  r.P = RationalMatrix(m, m);
  // Row i of P A is row map[i - 1] of A.
  for (std::int32_t i = 1; i <= m; ++i) r.P(i, r.map[static_cast<std::size_t>(i - 1)]) = 1;
  r.factored = true;
  return r;
}

// Reduces to the reduced row echelon form: pivots are 1 and stand alone in their columns. The null
// space then has one column for each free column, and none at full column rank. Rows (1, 2), (2,
// 4) reduce to (1, 2), (0, 0), with rank 1 and null vector (-2, 1).
ExactEchelon ExactRowEchelon(const RationalMatrix& a) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  ExactEchelon e;
  e.R = a;
  RationalMatrix& r = e.R;
  std::int32_t row = 1;
  Rational f;
  for (std::int32_t c = 1; c <= n && row <= m; ++c) {
    ReportProgress(c - 1, n);
    std::int32_t p = row;
    while (p <= m && r(p, c) == 0) ++p;
    // Without a pivot the column is free, and the same row looks for its pivot in the next column.
    if (p > m) continue;
    if (p != row) {
      for (std::int32_t j = 1; j <= n; ++j) std::swap(r(row, j), r(p, j));
    }
    // A copy is required: the loop's first division turns the entry itself into 1, and a reference
    // would leave the rest of the row undivided. The copy f below is needed for the same reason.
    const Rational pivot = r(row, c);
    for (std::int32_t j = c; j <= n; ++j) r(row, j) /= pivot;
    for (std::int32_t i = 1; i <= m; ++i) {
      if (i == row || r(i, c) == 0) continue;
      f = r(i, c);
      for (std::int32_t j = c; j <= n; ++j) {
        if (r(row, j) != 0) r(i, j) -= f * r(row, j);
      }
    }
    e.pivotColumns.push_back(c);
    ++row;
  }
  e.rank = static_cast<std::int32_t>(e.pivotColumns.size());
  std::vector<bool> isPivot(static_cast<std::size_t>(n) + 1, false);
  for (std::int32_t c : e.pivotColumns) isPivot[static_cast<std::size_t>(c)] = true;
  e.nullSpace = RationalMatrix(n, n - e.rank);
  std::int32_t k = 0;
  for (std::int32_t f2 = 1; f2 <= n; ++f2) {
    if (isPivot[static_cast<std::size_t>(f2)]) continue;
    ++k;
    // Setting this free unknown to 1 and the other free ones to 0 makes each pivot unknown minus
    // its row's entry in the free column.
    e.nullSpace(f2, k) = 1;
    for (std::int32_t i = 0; i < e.rank; ++i) {
      e.nullSpace(e.pivotColumns[static_cast<std::size_t>(i)], k) = -r(i + 1, f2);
    }
  }
  return e;
}

// The last column is the right-hand side. For the single equation (1, 2 | 3) the particular
// solution is (3, 0), the null vector is (-2, 1), and the kind is Infinite.
ExactSolution ExactSolve(const RationalMatrix& augmented) {
  const std::int32_t n = augmented.cols() - 1;
  const ExactEchelon e = ExactRowEchelon(augmented);
  ExactSolution s;
  // Pivot columns are found from left to right, so looking at the last one is enough. A pivot in
  // the right-hand side means a row reading 0 = 1; it counts in the augmented rank but not in that
  // of the coefficients. The particular solution and null space are left unfilled.
  if (!e.pivotColumns.empty() && e.pivotColumns.back() == n + 1) {
    s.kind = SystemKind::Inconsistent;
    s.rank = e.rank - 1;
    return s;
  }
  s.rank = e.rank;
  s.particular = RationalMatrix(n, 1);
  // The free unknowns stay 0, so each pivot unknown equals the right-hand side of its row.
  for (std::int32_t i = 0; i < e.rank; ++i) {
    s.particular(e.pivotColumns[static_cast<std::size_t>(i)], 1) = e.R(i + 1, n + 1);
  }
  // The free unknowns are the coefficient part's free columns; the augmented null
  // space holds their vectors with a last entry of 0, and the one for the right-hand
  // side column, which is not a free unknown, is left out.
  std::vector<bool> isPivot(static_cast<std::size_t>(n) + 1, false);
  for (std::int32_t c : e.pivotColumns) isPivot[static_cast<std::size_t>(c)] = true;
  for (std::int32_t c = 1; c <= n; ++c) {
    if (!isPivot[static_cast<std::size_t>(c)]) s.freeUnknowns.push_back(c);
  }
  s.nullSpace = RationalMatrix(n, static_cast<std::int32_t>(s.freeUnknowns.size()));
  for (std::size_t k = 0; k < s.freeUnknowns.size(); ++k) {
    const std::int32_t f = s.freeUnknowns[k];
    const auto col = static_cast<std::int32_t>(k + 1);
    s.nullSpace(f, col) = 1;
    for (std::int32_t i = 0; i < e.rank; ++i) {
      s.nullSpace(e.pivotColumns[static_cast<std::size_t>(i)], col) = -e.R(i + 1, f);
    }
  }
  s.kind = s.freeUnknowns.empty() ? SystemKind::Unique : SystemKind::Infinite;
  return s;
}

namespace {

// Integer roots of the integer polynomial c[0] + c[1] x + ... + c[n] x^n, by Horner
// on each candidate, with their multiplicities (the polynomial divided by each root
// found as often as it goes).
bool IsRoot(const std::vector<mpz_class>& c, const mpz_class& r) {
  mpz_class v = 0;
  for (std::size_t i = c.size(); i-- > 0;) v = v * r + c[i];
  return v == 0;
}

std::vector<mpz_class> DivideByRoot(const std::vector<mpz_class>& c, const mpz_class& r) {
  // Synthetic division: c = (x - r) q.
  const std::size_t n = c.size() - 1;
  // The remainder is not computed, so r must already be known as a root. Dividing 6 - 5x + x^2 by
  // the root 2 gives q = (-3, 1), that is x - 3.
  std::vector<mpz_class> q(n);
  mpz_class carry = 0;
  for (std::size_t i = n; i-- > 0;) {
    carry = c[i + 1] + carry * r;
    q[i] = carry;
  }
  return q;
}

// Every positive divisor of |z| not above `limit`; false when z could not be factored
// within the search (a large factor left over that is not prime) or has too many.
bool DivisorsUpTo(const mpz_class& z, const mpz_class& limit, std::vector<mpz_class>& divisors) {
  mpz_class rest = abs(z);
  std::vector<std::pair<mpz_class, int>> factors;
  // Trial division by 2 and the odd numbers. Composite values of p find nothing, since their prime
  // factors have been divided out by then.
  for (unsigned long p = 2; p <= 1000000 && rest > 1; p += (p == 2 ? 1 : 2)) {
    if ((p & 4095) == 0) ReportProgress(static_cast<std::int64_t>(p), 1000000);
    int k = 0;
    while (mpz_divisible_ui_p(rest.get_mpz_t(), p) != 0) {
      mpz_divexact_ui(rest.get_mpz_t(), rest.get_mpz_t(), p);
      ++k;
    }
    if (k > 0) factors.emplace_back(mpz_class(p), k);
    // What is left has no prime factor up to p, so below p * p it is 1 or a prime.
    if (mpz_cmp_ui(rest.get_mpz_t(), p * p) < 0) break;
  }
  bool complete = true;
  if (rest > 1) {
    // A remainder below 10^12 without factors up to 10^6 is prime. A larger one is put to GMP's
    // probable-prime test; if that finds it composite, divisors that need its factors are absent
    // and the result says so.
    if (rest < mpz_class("1000000000000") || mpz_probab_prime_p(rest.get_mpz_t(), 30) > 0) {
      factors.emplace_back(rest, 1);
    } else {
      complete = false;
    }
  }
  // Each prime's powers multiply the divisors found before that prime. For z = 12 and limit 5, the
  // prime 2 gives 1, 2, 4, and 3 adds 3 but not 6 or 12. Dropping products above the limit loses
  // nothing, because further factors would only enlarge them.
  divisors.assign(1, mpz_class(1));
  for (const auto& [p, k] : factors) {
    const std::size_t before = divisors.size();
    mpz_class power = 1;
    for (int e = 1; e <= k; ++e) {
      power *= p;
      if (power > limit) break;
      for (std::size_t i = 0; i < before; ++i) {
        mpz_class d = divisors[i] * power;
        if (d <= limit) divisors.push_back(std::move(d));
      }
    }
    // On this return the list holds the divisors gathered so far, and the caller still tries them.
    if (divisors.size() > 2000000) return false;
  }
  return complete;
}

}  // namespace

// Coefficients of det(xI - A) for a square A, with index d belonging to x^d and the leading one 1,
// followed by the rational eigenvalues with multiplicities in ascending order. For rows (1, 2),
// (3, 4), p_1 = x - 1 and p_2 = (x - 4)(x - 1) - 2 * 3 = x^2 - 5x - 2.
ExactCharacteristic ExactCharacteristicPolynomial(const RationalMatrix& a) {
  const std::int32_t n = a.rows();
  ExactCharacteristic result;
  // Upper Hessenberg form by similarity (eliminations below the subdiagonal, each
  // undone on the columns), then the recurrence on its leading blocks.
  RationalMatrix h = a;
  Rational u;
  for (std::int32_t m = 1; m <= n - 2; ++m) {
    ReportProgress(m - 1, 2 * n);
    std::int32_t p = m + 1;
    while (p <= n && h(p, m) == 0) ++p;
    if (p > n) continue;
    if (p != m + 1) {
      // The same two columns must be exchanged as the rows, or the result would not be similar to
      // A and its polynomial would change.
      for (std::int32_t j = 1; j <= n; ++j) std::swap(h(p, j), h(m + 1, j));
      for (std::int32_t i = 1; i <= n; ++i) std::swap(h(i, p), h(i, m + 1));
    }
    for (std::int32_t i = m + 2; i <= n; ++i) {
      if (h(i, m) == 0) continue;
      u = h(i, m) / h(m + 1, m);
      for (std::int32_t j = 1; j <= n; ++j) h(i, j) -= u * h(m + 1, j);
      // Subtracting u times row m + 1 from row i is undone on the columns by adding u times column
      // i to column m + 1, which preserves the eigenvalues.
      for (std::int32_t r = 1; r <= n; ++r) h(r, m + 1) += u * h(r, i);
    }
  }
  // p_k(x) = (x - h_kk) p_{k-1}(x) - sum_{i<k} h_ik (h_{i+1,i} ... h_{k,k-1}) p_{i-1}(x)
  std::vector<std::vector<Rational>> p(static_cast<std::size_t>(n) + 1);
  p[0] = {Rational(1)};
  for (std::int32_t k = 1; k <= n; ++k) {
    ReportProgress(n + k - 1, 2 * n);
    std::vector<Rational> next(static_cast<std::size_t>(k) + 1);
    const std::vector<Rational>& prev = p[static_cast<std::size_t>(k - 1)];
    for (std::size_t d = 0; d < prev.size(); ++d) {
      next[d + 1] += prev[d];
      next[d] -= h(k, k) * prev[d];
    }
    Rational product = 1;
    for (std::int32_t i = k - 1; i >= 1; --i) {
      product *= h(i + 1, i);
      // The remaining terms all contain this zero subdiagonal entry, so they vanish too.
      if (product == 0) break;
      const Rational t = h(i, k) * product;
      if (t == 0) continue;
      const std::vector<Rational>& q = p[static_cast<std::size_t>(i - 1)];
      for (std::size_t d = 0; d < q.size(); ++d) next[d] -= t * q[d];
    }
    p[static_cast<std::size_t>(k)] = std::move(next);
  }
  result.coefficients = p[static_cast<std::size_t>(n)];

  // Rational roots. With s the common denominator of A's entries, s A is an integer
  // matrix whose monic integer polynomial has coefficients c_i s^(n-i); its rational
  // roots are integers that divide its lowest nonzero coefficient, and they are s
  // times A's. Each lies within the largest absolute row sum of s A.
  mpz_class s = 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) mpz_lcm(s.get_mpz_t(), s.get_mpz_t(), a(i, j).get_den_mpz_t());
  }
  std::vector<mpz_class> c(static_cast<std::size_t>(n) + 1);
  mpz_class power = 1;
  // Running down from the leading coefficient, power is s^(n-i). For the 1 by 1 matrix (1/2), s =
  // 2 and the coefficients (-1/2, 1) become (-1, 1); the integer root 1 then stands for 1/2.
  for (std::int32_t i = n; i >= 0; --i) {
    const Rational scaled = result.coefficients[static_cast<std::size_t>(i)] * Rational(power);
    c[static_cast<std::size_t>(i)] = scaled.get_num();  // an integer
    power *= s;
  }
  mpz_class bound = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    Rational row = 0;
    for (std::int32_t j = 1; j <= n; ++j) row += abs(a(i, j));
    row *= s;
    // Adding 1 keeps the bound at or above the row sum and makes it positive even for a zero row.
    mpz_class whole = row.get_num() / row.get_den() + 1;
    if (whole > bound) bound = whole;
  }
  // Roots at zero are taken out first, because the divisor search needs a nonzero constant term: 0
  // is divisible by everything. The leading 1 remains, so c is not emptied.
  std::int32_t zeros = 0;
  while (zeros < n && c[static_cast<std::size_t>(zeros)] == 0) ++zeros;
  if (zeros > 0) {
    result.rationalRoots.push_back({Rational(0), zeros});
    c.erase(c.begin(), c.begin() + zeros);
  }
  if (c.size() > 1) {
    std::vector<mpz_class> divisors;
    // A small bound allows trying each integer up to it, with no need to factor the constant term.
    if (bound <= 1000000) {
      const unsigned long limit = bound.get_ui();
      for (unsigned long d = 1; d <= limit; ++d) {
        if ((d & 65535) == 0) ReportProgress(static_cast<std::int64_t>(d), static_cast<std::int64_t>(limit));
        if (mpz_divisible_ui_p(c[0].get_mpz_t(), d) != 0) divisors.emplace_back(d);
      }
    } else {
      result.rootsComplete = DivisorsUpTo(c[0], bound, divisors);
    }
    std::vector<ExactEigenvalue> found;
    for (const mpz_class& d : divisors) {
      for (int sign = -1; sign <= 1; sign += 2) {
        const mpz_class r = sign * d;
        std::int32_t k = 0;
        // Dividing the root out before testing again counts its multiplicity and shortens the
        // polynomial for the candidates after it.
        while (c.size() > 1 && IsRoot(c, r)) {
          c = DivideByRoot(c, r);
          ++k;
        }
        if (k > 0) {
          Rational value(r, s);
          value.canonicalize();
          found.push_back({value, k});
        }
      }
      // Down to a constant, the polynomial has no roots left to find.
      if (c.size() <= 1) break;
    }
    result.rationalRoots.insert(result.rationalRoots.end(), found.begin(), found.end());
  }
  std::sort(result.rationalRoots.begin(), result.rationalRoots.end(),
            [](const ExactEigenvalue& x, const ExactEigenvalue& y) { return x.value < y.value; });
  return result;
}

// Sizes are estimated through logarithms, so no large integers are multiplied out. b must be given
// for a product; for elementwise work it may be null and then adds no bits.
ExactWorkEstimate EstimateExactWork(ExactWorkKind kind, const RationalMatrix& a,
                                    const RationalMatrix* b) {
  // Entry sizes of the integer rows: Hadamard's bound on any minor is the product of
  // the rows' lengths; the row scales add their bits to a result's denominators.
  auto measure = [](const RationalMatrix& m, double& hadamard, double& scaleBits, double& entryBits) {
    hadamard = 0.0;
    scaleBits = 0.0;
    entryBits = 0.0;
    for (std::int32_t i = 1; i <= m.rows(); ++i) {
      mpz_class d = 1;
      for (std::int32_t j = 1; j <= m.cols(); ++j) mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), m(i, j).get_den_mpz_t());
      double most = -HUGE_VAL;
      double sum = 0.0;
      for (std::int32_t j = 1; j <= m.cols(); ++j) {
        // Bits of the entry once its row is scaled by d; a zero entry gives -infinity and drops
        // out of the sums.
        const double l = Log2(m(i, j).get_num()) + Log2(d) - Log2(m(i, j).get_den());
        entryBits = std::max(entryBits, Log2(m(i, j).get_num()) + Log2(m(i, j).get_den()));
        // sum holds the entries' ratios to the largest so far and is rescaled when a larger one
        // appears, which avoids overflow. The ratios are not squared; as none exceeds 1, the
        // outcome is at least the true length. Row (3, 4) gives sum = 3/4 + 1 = 1.75 and 4 *
        // sqrt(1.75), about 5.29, against a length of 5.
        if (l > most) {
          sum = sum * std::exp2(most - l) + 1.0;
          most = l;
        } else if (l > -HUGE_VAL) {
          sum += std::exp2(l - most);
        }
      }
      if (most > -HUGE_VAL) hadamard += most + 0.5 * std::log2(sum);
      scaleBits += Log2(d);
    }
    // A floor of one bit keeps a zero matrix from giving an empty estimate.
    hadamard = std::max(hadamard, 1.0);
  };
  double h = 0.0, s = 0.0, e = 0.0;
  measure(a, h, s, e);
  const double rows = a.rows();
  const double cols = a.cols();
  constexpr double kEntryBytes = 48.0;  // an mpq_class and its two limb blocks' headers
  const double input = rows * cols * (kEntryBytes + e / 8.0);
  ExactWorkEstimate w;
  switch (kind) {
    case ExactWorkKind::Elementwise: {
      double hb = 0.0, sb = 0.0, eb = 0.0;
      if (b != nullptr) measure(*b, hb, sb, eb);
      w.largestBits = 2.0 * (e + eb) + 1.0;
      w.bytes = 3.0 * input + rows * cols * (kEntryBytes + w.largestBits / 8.0);
      break;
    }
    case ExactWorkKind::Product: {
      double hb = 0.0, sb = 0.0, eb = 0.0;
      measure(*b, hb, sb, eb);
      // An entry sums cols products whose denominators may share nothing, so their bits add up
      // over the terms, and the logarithm allows for the additions.
      w.largestBits = cols * (e + eb) + std::log2(cols + 1.0);
      w.bytes = 2.0 * input + rows * b->cols() * (kEntryBytes + w.largestBits / 8.0);
      break;
    }
    case ExactWorkKind::Determinant:
      w.largestBits = h + s;
      w.bytes = input + rows * cols * (kEntryBytes + h / 8.0);
      break;
    case ExactWorkKind::Inverse:
      w.largestBits = h + s;
      // The elimination works on two blocks of this size side by side, and the inverse itself is a
      // third.
      w.bytes = input + 3.0 * rows * cols * (kEntryBytes + (h + s) / 8.0);
      break;
    case ExactWorkKind::Echelon:
      w.largestBits = 2.0 * (h + s);
      w.bytes = 2.0 * input + 2.0 * rows * cols * (kEntryBytes + w.largestBits / 8.0);
      break;
    case ExactWorkKind::Characteristic:
      w.largestBits = 2.0 * (h + s) + rows * std::log2(rows + 1.0);
      w.bytes = 2.0 * input + 2.0 * rows * cols * (kEntryBytes + w.largestBits / 8.0);
      break;
  }
  return w;
}

}  // namespace mxb
