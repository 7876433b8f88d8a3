#include "numeric/LUFactors.h"

#include <algorithm>
#include <cstddef>

#include "numeric/RowElimination.h"

namespace mxb {

LUFactorsResult LUFactors(const Matrix& a, bool pivoting) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  LUFactorsResult r;
  r.U = a;
  r.steps = std::min(m, n);
  r.map = Matrix(m, 1);
  Matrix& u = r.U;
  const RowElimination e =
      EliminateRows(u.data(), n, m, n, r.steps, pivoting, ZeroPivot::Skip);
  r.rowExchanges = e.exchanges;
  for (std::int32_t i = 1; i <= m; ++i) r.map(i, 1) = e.rowOf[static_cast<std::size_t>(i - 1)] + 1;
  if (e.failed) return r;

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
