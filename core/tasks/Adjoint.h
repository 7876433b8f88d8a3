#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 6: the adjoint of the square matrix A by cofactors, for every A.
void ComputeAdjointByCofactors(Core& core, std::string_view caption);
// Task 7: the adjoint as the determinant times the inverse; a matrix without an
// inverse is refused with "MATRIX IS NOT INVERTIBLE." and the slot stays as it was.
void ComputeAdjointByInverse(Core& core, std::string_view caption);


// The frame of the adjoint (either task's) and its reset.
void SetUpAdjointFrame(Core& core);
void ResetAdjoint(Core& core);

}  // namespace mxb
