#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// The simple tasks on A and B. The dispatcher has checked the operands.

// Tasks 0, 1 and 2: A + B, A - B and A * B into their slots.
void ComputeSum(Core& core, std::string_view caption);
void ComputeDifference(Core& core, std::string_view caption);
void ComputeProduct(Core& core, std::string_view caption);
// Task 4: the trace of A into lblTraceOfA.
void ComputeTrace(Core& core, std::string_view caption);
// Task 15: the transpose of A into its slot.
void ComputeTranspose(Core& core, std::string_view caption);
// Tasks 16 and 17: A itself multiplied by the number in txtScalar, or its diagonal
// shifted by the number in txtShift. Only A and its grid change.
void MultiplyAByScalar(Core& core, std::string_view caption);
void ShiftAByScalar(Core& core, std::string_view caption);
// Task 19: "Yes" or "No" into lblSymmetry, the exact test A = transpose of A.
void TestSymmetry(Core& core, std::string_view caption);


// The frames of the sum, the difference, the product and the transpose, and the
// resets of these and of the trace and the symmetry result, as Reset A and Reset B
// run them.
void SetUpSumFrame(Core& core);
void SetUpDifferenceFrame(Core& core);
void SetUpProductFrame(Core& core);
void SetUpTransposeFrame(Core& core);
void ResetSum(Core& core);
void ResetDifference(Core& core);
void ResetProduct(Core& core);
void ResetTrace(Core& core);
void ResetSymmetry(Core& core);
void ResetTranspose(Core& core);

}  // namespace mxb
