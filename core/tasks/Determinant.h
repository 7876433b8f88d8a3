#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 3: the determinant of the square matrix A into lblDeterminantOfA.
void ComputeDeterminant(Core& core, std::string_view caption);
// Clears the determinant and its label; part of Reset A.
void ResetDeterminant(Core& core);

}  // namespace mxb
