#pragma once

#include <cstdint>

#include "numeric/Matrix.h"

namespace mxb {

struct LUFactorsResult {
  // False when, without pivoting, a zero diagonal entry had a nonzero entry below it.
  bool factored = false;
  Matrix L;    // m by m, unit lower triangular; empty when not factored
  Matrix U;    // m by n; when not factored, the copy of A as far as it was eliminated
  Matrix map;  // m by 1: entry i is the row of A that ended in row i
  std::int32_t rowExchanges = 0;
  std::int32_t steps = 0;  // min(m, n), the number of elimination steps
};

// P A = L U for the m by n matrix a by Gaussian elimination. With pivoting, only a
// strictly larger magnitude moves the pivot (ties keep the upper row) and a column
// with no nonzero entry on or below the diagonal is passed over, leaving 0 on U's
// diagonal; without pivoting, such a zero is passed over only when the whole column
// below it is zero too, and otherwise the factorization fails. Exchanges move whole
// rows, so the multipliers already stored left of the pivot column travel with them.
LUFactorsResult LUFactors(const Matrix& a, bool pivoting);

// The m by m permutation matrix of an m by 1 map of exchanges: P(i, map(i)) = 1, so
// that row i of P A is row map(i) of A.
Matrix PermutationMatrix(const Matrix& map);

}  // namespace mxb
