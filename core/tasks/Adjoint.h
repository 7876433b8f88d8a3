#pragma once

#include "core/Core.h"

namespace mxb {

// Task 6: the adjoint of the square matrix A by cofactors, for every A.
void ComputeAdjointByCofactors(Core& core);
// Task 7: the adjoint as the determinant times the inverse; a matrix without an
// inverse is refused with "MATRIX IS NOT INVERTIBLE." and the slot stays as it was.
void ComputeAdjointByInverse(Core& core);

}  // namespace mxb
