#include "numeric/Adjoint.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/Determinant.h"
#include "numeric/Progress.h"

namespace mxb {

Matrix AdjointByCofactors(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix adj(n, n);
  if (n == 1) {
    adj(1, 1) = std::pow(-1.0, 2) * 1.0;
    return adj;
  }
  Matrix minor(n - 1, n - 1);
  for (std::int32_t I = 1; I <= n; ++I) {
    for (std::int32_t J = 1; J <= n; ++J) {
      for (std::int32_t i = 1; i <= n - 1; ++i) {
        const std::int32_t si = i < I ? i : i + 1;
        for (std::int32_t j = 1; j <= n - 1; ++j) {
          const std::int32_t sj = j < J ? j : j + 1;
          minor(i, j) = a(si, sj);
        }
      }
      // Each minor is its share of the whole, whatever its elimination reports.
      const std::int64_t done = static_cast<std::int64_t>(I - 1) * n + (J - 1);
      double d = 0.0;
      {
        ProgressPhase phase(static_cast<double>(done) / (static_cast<double>(n) * n),
                            static_cast<double>(done + 1) / (static_cast<double>(n) * n));
        d = Determinant(minor).value;
      }
      ReportProgress(done + 1, static_cast<std::int64_t>(n) * n);
      // The cofactor of a(I, J) goes to row J, column I.
      adj(J, I) = std::pow(-1.0, I + J) * d;
    }
  }
  return adj;
}

AdjointByInverseResult AdjointByInverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  AdjointByInverseResult r;
  std::int32_t exchanges = 0;
  double e = 1.0;
  Matrix w = a;
  // order[i]: the row of a that now stands in row i; column[] its inverse.
  std::vector<std::int32_t> order(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::int32_t> column(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t i = 1; i <= n; ++i) order[i] = i;

  for (std::int32_t k = 1; k <= n; ++k) {
    double g = std::fabs(w(k, k));
    std::int32_t p = k;
    for (std::int32_t i = k + 1; i <= n; ++i) {
      if (std::fabs(w(i, k)) > g) {
        g = std::fabs(w(i, k));
        p = i;
      }
    }
    if (g == 0.0) {
      r.pivotProduct = e;
      r.rowExchanges = exchanges;
      return r;
    }
    if (p != k) {
      for (std::int32_t j = 1; j <= n; ++j) std::swap(w(k, j), w(p, j));
      std::swap(order[k], order[p]);
      ++exchanges;
    }
    const double d = w(k, k);
    e = e * d;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double f = w(i, k) / d;
      for (std::int32_t j = 1; j <= n; ++j) {
        if (j != k) w(i, j) = w(i, j) - f * w(k, j);
      }
      w(i, k) = -f;
    }
    for (std::int32_t j = 1; j <= n; ++j) w(k, j) = w(k, j) / d;
    w(k, k) = 1.0 / d;
    ReportProgress(k, n);
  }

  for (std::int32_t i = 1; i <= n; ++i) column[order[i]] = i;
  const double s = std::pow(-1.0, exchanges);
  Matrix adj(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) adj(i, j) = s * (e * w(i, column[j]));
  }
  r.adjoint = std::move(adj);
  r.pivotProduct = e;
  r.rowExchanges = exchanges;
  return r;
}

}  // namespace mxb
