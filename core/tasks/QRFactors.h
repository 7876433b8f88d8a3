#pragma once

#include "core/Core.h"

namespace mxb {

// Task 9: Q and R of A (no more columns than rows) by classical Gram-Schmidt.
void ComputeQRFactors(Core& core);

}  // namespace mxb
