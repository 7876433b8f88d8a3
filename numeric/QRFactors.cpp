#include "numeric/QRFactors.h"

#include <cmath>

namespace mxb {

QRFactorsResult QRFactors(const Matrix& a) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  QRFactorsResult r;
  r.Q = Matrix(m, n);
  r.R = Matrix(n, n);
  Matrix v(m, n);  // the orthogonal columns before normalisation

  // The squared length of column k of V, summed down the rows.
  const auto squares = [&](std::int32_t k) {
    double s = 0.0;
    for (std::int32_t i = 1; i <= m; ++i) s = s + v(i, k) * v(i, k);
    return s;
  };

  for (std::int32_t j = 1; j <= n; ++j) {
    for (std::int32_t i = 1; i <= m; ++i) v(i, j) = a(i, j);

    for (std::int32_t k = 1; k <= j - 1; ++k) {
      const double s1 = squares(k);
      double s2 = 0.0;
      for (std::int32_t i = 1; i <= m; ++i) s2 = s2 + v(i, k) * a(i, j);
      if (s1 == 0.0) {
        r.failedColumn = j;
        return r;
      }
      if (s2 != 0.0) {
        const double c = s2 / s1;
        for (std::int32_t i = 1; i <= m; ++i) v(i, j) = v(i, j) - c * v(i, k);
      }
    }

    for (std::int32_t k = 1; k <= j - 1; ++k) {
      const double s1 = squares(k);
      double s2 = 0.0;
      for (std::int32_t i = 1; i <= m; ++i) s2 = s2 + a(i, j) * v(i, k);
      r.R(k, j) = 0.0;
      if (s1 == 0.0) {
        r.failedColumn = j;
        return r;
      }
      r.R(k, j) = s2 / std::sqrt(s1);
    }

    const double s1 = squares(j);
    if (s1 == 0.0) {
      r.failedColumn = j;
      return r;
    }
    const double norm = std::sqrt(s1);
    for (std::int32_t i = 1; i <= m; ++i) r.Q(i, j) = v(i, j) / norm;
    r.R(j, j) = norm;
  }
  r.factored = true;
  return r;
}

}  // namespace mxb
