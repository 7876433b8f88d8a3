/*
 * Classifies a matrix in two stages. The first reduces a working copy one row per order and
 * records the determinant and smallest pivot of every leading block. The second reads only the
 * signs of those determinants, even orders before odd ones, and turns the resulting flags into the
 * text.
 */
#include "numeric/Definiteness.h"

#include <cmath>
#include <utility>

namespace mxb {

DefinitenessResult Definiteness(const Matrix& a) {
  const std::int32_t n = a.rows();
  DefinitenessResult r;
  Matrix w = a;
  r.leadingMinor = Matrix(n, 1);
  r.smallestPivot = Matrix(n, 1);
  Matrix& minor = r.leadingMinor;
  Matrix& pivot = r.smallestPivot;

  // Order 1 needs no reduction, but this read requires n to be at least 1.
  minor(1, 1) = w(1, 1);
  pivot(1, 1) = std::fabs(w(1, 1));
  for (std::int32_t q = 2; q <= n; ++q) {
    for (std::int32_t k = 1; k <= q - 1; ++k) {
      std::int32_t p = k;
      double h = std::fabs(w(k, k));
      if (std::fabs(w(q, k)) > h) {
        p = q;
        h = std::fabs(w(q, k));
      }
      // Both candidates are 0, so dividing would fail; the 0 left at w(k, k) makes this order's
      // minor 0.
      if (h == 0.0) break;
      if (p == q) {
        ++r.rowExchanges;
        for (std::int32_t j = k; j <= n; ++j) std::swap(w(k, j), w(q, j));
      }
      // w(q, k) is left as it is: nothing reads it again.
      const double f = w(q, k) / w(k, k);
      for (std::int32_t j = k + 1; j <= n; ++j) w(q, j) = w(q, j) - f * w(k, j);
    }
    minor(q, 1) = w(1, 1);
    pivot(q, 1) = std::fabs(w(1, 1));
    // The product restarts at w(1, 1) for each order because an exchange can replace earlier
    // diagonal entries. For rows (1, 2) and (2, 1), order 2 swaps them, leaves the diagonal 2 and
    // 1.5, and gives -3 after the sign.
    for (std::int32_t i = 2; i <= q; ++i) {
      minor(q, 1) = w(i, i) * minor(q, 1);
      if (std::fabs(w(i, i)) < pivot(q, 1)) pivot(q, 1) = std::fabs(w(i, i));
    }
    minor(q, 1) = std::pow(-1.0, r.rowExchanges) * minor(q, 1);
  }

  double g = std::fabs(pivot(1, 1));
  for (std::int32_t i = 1; i <= n; ++i) {
    if (std::fabs(pivot(i, 1)) < g) g = std::fabs(pivot(i, 1));
  }
  r.smallestOverall = g;

  bool positive = true;
  bool negative = true;
  bool semi = false;
  bool indefinite = false;
  // Positive and negative definite matrices both have positive minors of even order, so a negative
  // one rules out both. Odd orders then tell them apart: minors -1, 2, -3 leave only negative set.
  for (std::int32_t i = 2; i <= n; i += 2) {
    const double d = minor(i, 1);
    if (d == 0.0) semi = true;
    if (d < 0.0) {
      indefinite = true;
      positive = false;
      negative = false;
      break;
    }
  }
  if (!indefinite) {
    for (std::int32_t i = 1; i <= n; i += 2) {
      const double d = minor(i, 1);
      if (d < 0.0) positive = false;
      if (d == 0.0) semi = true;
      if (d > 0.0) negative = false;
    }
    if (!positive && !negative) indefinite = true;
  }
  r.positive = positive;
  r.negative = negative;
  r.semi = semi;
  r.indefinite = indefinite;

  if (indefinite) {
    r.text = "Indefinite";
  } else if (positive && !semi) {
    r.text = "Positive definite";
  } else if (negative && !semi) {
    r.text = "Negative definite";
  } else if (positive && negative && semi) {
    // Both flags survive with semi when, for example, every minor is 0, so neither sign can be
    // named.
    r.text = "Semidefinite";
  } else if (positive && semi) {
    r.text = "Positive Semidefinite";
  } else {
    r.text = "Negative Semidefinite";
  }
  return r;
}

}  // namespace mxb
