#include "numeric/LUFactors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mxb {

LUFactorsResult LUFactors(const Matrix& a, bool pivoting) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  LUFactorsResult r;
  r.U = a;
  r.steps = std::min(m, n);
  r.map = Matrix(m, 1);
  for (std::int32_t i = 1; i <= m; ++i) r.map(i, 1) = i;
  Matrix& u = r.U;

  for (std::int32_t k = 1; k <= r.steps; ++k) {
    double g = std::fabs(u(k, k));
    if (!pivoting && g == 0.0) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        if (u(i, k) != 0.0) return r;  // factored stays false
      }
    }
    std::int32_t p = k;
    if (pivoting) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        if (std::fabs(u(i, k)) > g) {
          g = std::fabs(u(i, k));
          p = i;
        }
      }
    }
    if (g == 0.0) continue;  // nothing to eliminate below a zero column
    if (p != k) {
      ++r.rowExchanges;
      for (std::int32_t j = 1; j <= n; ++j) std::swap(u(k, j), u(p, j));
      std::swap(r.map(k, 1), r.map(p, 1));
    }
    for (std::int32_t i = k + 1; i <= m; ++i) {
      const double f = u(i, k) / u(k, k);
      u(i, k) = f;
      for (std::int32_t j = k + 1; j <= n; ++j) u(i, j) = u(i, j) - f * u(k, j);
    }
  }

  r.L = Matrix(m, m);
  for (std::int32_t i = 1; i <= m; ++i) {
    r.L(i, i) = 1.0;
    const std::int32_t last = std::min(i - 1, r.steps);
    for (std::int32_t j = 1; j <= last; ++j) {
      r.L(i, j) = u(i, j);
      u(i, j) = 0.0;
    }
  }
  r.factored = true;
  return r;
}

Matrix PermutationMatrix(const Matrix& map) {
  const std::int32_t m = map.rows();
  Matrix p(m, m);
  for (std::int32_t i = 1; i <= m; ++i) p(i, static_cast<std::int32_t>(map(i, 1))) = 1.0;
  return p;
}

}  // namespace mxb
