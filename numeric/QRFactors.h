#pragma once

#include <cstdint>

#include "numeric/Matrix.h"

namespace mxb {

struct QRFactorsResult {
  // False when a column of the orthogonalised matrix came out exactly 0: a zero
  // column of A, or one that the earlier columns reproduce exactly.
  bool factored = false;
  std::int32_t failedColumn = 0;  // the column that stopped it, 0 when factored
  Matrix Q;  // m by n with orthonormal columns; the finished columns on failure
  Matrix R;  // n by n upper triangular with a positive diagonal
};

// A = Q R for the m by n matrix a (n at most m) by classical Gram-Schmidt: each
// column is made orthogonal to the earlier, not yet normalised, orthogonal columns,
// the coefficients taken against the unchanged column of A, and normalised at the end
// of its step. Every sum runs over the rows in increasing order; only an exactly zero
// sum stops it.
QRFactorsResult QRFactors(const Matrix& a);

}  // namespace mxb
