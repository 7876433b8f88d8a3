#include "numeric/Determinant.h"

#include <cmath>
#include <utility>

namespace mxb {

DeterminantResult Determinant(const Matrix& a) {
  Matrix w = a;
  const std::int32_t n = a.rows();
  std::int32_t exchanges = 0;

  for (std::int32_t k = 1; k <= n - 1; ++k) {
    std::int32_t p = k;
    double g = std::fabs(w(k, k));
    for (std::int32_t i = k + 1; i <= n; ++i) {
      if (std::fabs(w(i, k)) > g) {
        g = std::fabs(w(i, k));
        p = i;
      }
    }
    if (g == 0.0) break;
    if (p != k) {
      ++exchanges;
      // Columns left of k play no further part and are not exchanged.
      for (std::int32_t j = k; j <= n; ++j) std::swap(w(k, j), w(p, j));
    }
    for (std::int32_t i = k + 1; i <= n; ++i) {
      const double f = w(i, k) / w(k, k);
      for (std::int32_t j = k + 1; j <= n; ++j) w(i, j) = w(i, j) - f * w(k, j);
    }
  }

  double det = 1.0;
  for (std::int32_t i = 1; i <= n; ++i) det = det * w(i, i);
  det = std::pow(-1.0, exchanges) * det;
  return {det, exchanges};
}

}  // namespace mxb
