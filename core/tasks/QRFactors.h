#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 9: Q and R of A (no more columns than rows) by classical Gram-Schmidt.
void ComputeQRFactors(Core& core, std::string_view caption);


// The frames of Q and R, and the reset of both.
void SetUpQFactorFrame(Core& core);
void SetUpRFactorFrame(Core& core);
void ResetQR(Core& core);

}  // namespace mxb
