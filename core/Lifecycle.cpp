#include "core/Lifecycle.h"

namespace mxb {

void cmdCreateA_Click(Core&) {}
void cmdCreateB_Click(Core&) {}
void cmdClearA_Click(Core&) {}
void cmdClearB_Click(Core&) {}
void cmdResetA_Click(Core&) {}
void cmdResetB_Click(Core&) {}
void cmdExchangeAandB_Click(Core&) {}
void cmdIntoA_Click(Core&, int) {}
void cmdIntoB_Click(Core&, int) {}
void SetUpMatrixAFrame(Core&) {}
void SetUpMatrixBFrame(Core&) {}
void SetUpSumFrame(Core&) {}
void SetUpDifferenceFrame(Core&) {}
void SetUpProductFrame(Core&) {}
void SetUpLFactorFrame(Core&) {}
void SetUpUFactorFrame(Core&) {}
void SetUpQFactorFrame(Core&) {}
void SetUpRFactorFrame(Core&) {}
void SetUpInverseFrame(Core&) {}
void SetUpAdjointFrame(Core&) {}
void SetUpTransposeFrame(Core&) {}
void SetUpCreatedFrame(Core&) {}
void SetUpPermutationFrame(Core&) {}
void SetUpExchangeMapFrame(Core&) {}
void ResetSum(Core&) {}
void ResetDifference(Core&) {}
void ResetProduct(Core&) {}
void ResetTrace(Core&) {}
void ResetInverse(Core&) {}
void ResetAdjoint(Core&) {}
void ResetLU(Core&) {}
void ResetQR(Core&) {}
void ResetDefiniteness(Core&) {}
void ResetSymmetry(Core&) {}
void ResetEigenResults(Core&) {}
void ResetTranspose(Core&) {}

}  // namespace mxb
