#pragma once

#include "core/Core.h"

namespace mxb {

// Task 5: the inverse of the square matrix A into its slot, or "MATRIX IS NOT
// INVERTIBLE." with the slot left as it was.
void ComputeInverse(Core& core);

// The message of a matrix without an inverse; the adjoint by inverse shows it too.
void ReportNotInvertible(Core& core);

}  // namespace mxb
