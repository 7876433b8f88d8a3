#include "numeric/Determinant.h"

#include <cmath>

#include "numeric/RowElimination.h"

namespace mxb {

DeterminantResult Determinant(const Matrix& a) {
  Matrix w = a;
  const std::int32_t n = a.rows();
  // The last column takes no step of its own; the diagonal product needs it brought
  // up to date all the same.
  const RowElimination e =
      EliminateRows(w.data(), n, n, n, n > 0 ? n - 1 : 0, true, ZeroPivot::Stop);

  double det = 1.0;
  for (std::int32_t i = 1; i <= n; ++i) det = det * w(i, i);
  det = std::pow(-1.0, e.exchanges) * det;
  return {det, e.exchanges};
}

}  // namespace mxb
