#pragma once

#include <cstdint>

#include "numeric/Matrix.h"

namespace mxb {

struct DeterminantResult {
  double value = 0.0;
  std::int32_t rowExchanges = 0;  // exchanges made by the pivot search
};

// The determinant of the square matrix a by Gaussian elimination with partial
// pivoting on a copy. Only a strictly larger magnitude moves the pivot, so ties keep
// the upper row; a column with no nonzero entry on or below the diagonal ends the
// elimination at once and the diagonal product is then 0.
DeterminantResult Determinant(const Matrix& a);

// The same on the n by n row-major array w, which it overwrites: for callers that
// take many determinants and keep one work array.
DeterminantResult DeterminantInPlace(double* w, std::int32_t n);

}  // namespace mxb
