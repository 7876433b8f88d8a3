#pragma once

#include "core/Core.h"

namespace mxb {

// The simple tasks on A and B. The dispatcher has checked the operands.

// Tasks 0, 1 and 2: A + B, A - B and A * B into their slots.
void ComputeSum(Core& core);
void ComputeDifference(Core& core);
void ComputeProduct(Core& core);
// Task 4: the trace of A into lblTraceOfA.
void ComputeTrace(Core& core);
// Task 15: the transpose of A into its slot.
void ComputeTranspose(Core& core);
// Tasks 16 and 17: A itself multiplied by the number in txtScalar, or its diagonal
// shifted by the number in txtShift. Only A and its grid change.
void MultiplyAByScalar(Core& core);
void ShiftAByScalar(Core& core);
// Task 19: "Yes" or "No" into lblSymmetry, the exact test A = transpose of A.
void TestSymmetry(Core& core);

}  // namespace mxb
