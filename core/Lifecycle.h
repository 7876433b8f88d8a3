#pragma once

#include "core/Core.h"

namespace mxb {

// How A and B come into being and go away, and how matrices move between slots.

void cmdCreateA_Click(Core& core);
void cmdCreateB_Click(Core& core);
void cmdClearA_Click(Core& core);
void cmdClearB_Click(Core& core);
void cmdResetA_Click(Core& core);
void cmdResetB_Click(Core& core);
void cmdExchangeAandB_Click(Core& core);
// f is the FrameId of the frame whose button was pressed.
void cmdIntoA_Click(Core& core, int f);
void cmdIntoB_Click(Core& core, int f);

// Frame set-up of a slot: shape its grid, make its frame visible, set the panel
// state and the slot's exists-flag. The slot's counts are set before.
void SetUpFrame(Core& core, FrameId f);
void SetUpMatrixAFrame(Core& core);
void SetUpMatrixBFrame(Core& core);
void SetUpSumFrame(Core& core);
void SetUpDifferenceFrame(Core& core);
void SetUpProductFrame(Core& core);
void SetUpLFactorFrame(Core& core);
void SetUpUFactorFrame(Core& core);
void SetUpQFactorFrame(Core& core);
void SetUpRFactorFrame(Core& core);
void SetUpInverseFrame(Core& core);
void SetUpAdjointFrame(Core& core);
void SetUpTransposeFrame(Core& core);
void SetUpCreatedFrame(Core& core);
void SetUpPermutationFrame(Core& core);
void SetUpExchangeMapFrame(Core& core);

// Resets of single results, as Reset A and Reset B run them.
void ResetSum(Core& core);
void ResetDifference(Core& core);
void ResetProduct(Core& core);
void ResetTrace(Core& core);
void ResetInverse(Core& core);
void ResetAdjoint(Core& core);
void ResetLU(Core& core);
void ResetQR(Core& core);
void ResetDefiniteness(Core& core);
void ResetSymmetry(Core& core);
void ResetEigenResults(Core& core);
void ResetTranspose(Core& core);

// A, B or the special matrix removed on their own, without a question and without
// touching any result: the state of their panel at start. Opening a project clears
// what the file does not hold with these.
void RemoveMatrixA(Core& core);
void RemoveMatrixB(Core& core);
void ResetCreated(Core& core);

}  // namespace mxb
