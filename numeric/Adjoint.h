#pragma once

#include <cstdint>
#include <optional>

#include "numeric/Matrix.h"

namespace mxb {

// The adjoint (the transpose of the matrix of cofactors) of the square matrix a:
// every entry is the signed determinant of a minor, found by the determinant's own
// elimination. Works for every square matrix; the order 1 has the empty minor, whose
// determinant is 1. Reports its progress by minors.
Matrix AdjointByCofactors(const Matrix& a);

struct AdjointByInverseResult {
  // Empty when some column has no nonzero entry on or below the diagonal: the
  // matrix is not invertible.
  std::optional<Matrix> adjoint;
  double pivotProduct = 1.0;      // the product of the pivots, up to the sign
  std::int32_t rowExchanges = 0;  // its sign is (-1) to this power
};

// The adjoint as the determinant times the inverse: Gauss-Jordan elimination with
// partial pivoting and physical row exchanges, the determinant accumulated as the
// product of the pivots. Reports its progress by steps.
AdjointByInverseResult AdjointByInverse(const Matrix& a);

}  // namespace mxb
