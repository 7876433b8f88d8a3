#pragma once

#include "core/Core.h"

namespace mxb {

// Task 3: the determinant of the square matrix A into lblDeterminantOfA.
void ComputeDeterminant(Core& core);
// Clears the determinant and its label; part of Reset A.
void ResetDeterminant(Core& core);

}  // namespace mxb
