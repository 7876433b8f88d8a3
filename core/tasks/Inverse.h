#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 5: the inverse of the square matrix A into its slot, or "MATRIX IS NOT
// INVERTIBLE." with the slot left as it was.
void ComputeInverse(Core& core, std::string_view caption);

// The message of a matrix without an inverse; the adjoint by inverse shows it too.
void ReportNotInvertible(Core& core);


// The frame of the inverse and its reset.
void SetUpInverseFrame(Core& core);
void ResetInverse(Core& core);

}  // namespace mxb
