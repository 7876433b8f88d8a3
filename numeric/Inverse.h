#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "numeric/Matrix.h"

namespace mxb {

struct InverseResult {
  // Empty when some column has no nonzero entry in a row that has not served as a
  // pivot row yet: the matrix is not invertible.
  std::optional<Matrix> inverse;
  // Indexed from 1 (index 0 is unused): rowStep[i] is the step in which row i served
  // as pivot row (0 while it has not), stepRow[k] the pivot row of step k.
  std::vector<std::int32_t> rowStep;
  std::vector<std::int32_t> stepRow;
};

// The inverse of the square matrix a by Gauss-Jordan elimination in place on a copy.
// Rows are never exchanged: the pivot of column k is the first strictly largest
// magnitude among the rows that have not served as pivot rows, and the inverse is
// read out through the recorded pivot rows at the end. Reports its progress by steps.
InverseResult Inverse(const Matrix& a);

}  // namespace mxb
