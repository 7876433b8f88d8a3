#include "numeric/Inverse.h"

#include <cmath>
#include <utility>

#include "numeric/Progress.h"

namespace mxb {

InverseResult Inverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix w = a;
  InverseResult r;
  r.rowStep.assign(static_cast<std::size_t>(n) + 1, 0);
  r.stepRow.assign(static_cast<std::size_t>(n) + 1, 0);
  auto& rowStep = r.rowStep;
  auto& stepRow = r.stepRow;

  for (std::int32_t k = 1; k <= n; ++k) {
    double g = 0.0;
    std::int32_t p = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (rowStep[i] != 0) continue;
      if (std::fabs(w(i, k)) > g) {
        g = std::fabs(w(i, k));
        p = i;
      }
    }
    if (g == 0.0) return r;

    const double d = w(p, k);
    rowStep[p] = k;
    stepRow[k] = p;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == p) continue;
      const double f = w(i, k) / d;
      for (std::int32_t j = 1; j <= n; ++j) {
        if (j != k) w(i, j) = w(i, j) - f * w(p, j);
      }
      w(i, k) = -f;
    }
    for (std::int32_t j = 1; j <= n; ++j) w(p, j) = w(p, j) / d;
    w(p, k) = 1.0 / d;
    ReportProgress(k, n);
  }

  // w holds the inverse with its rows and columns in pivot order.
  Matrix inv(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) inv(i, j) = w(stepRow[i], rowStep[j]);
  }
  r.inverse = std::move(inv);
  return r;
}

}  // namespace mxb
