#pragma once

#include "core/Core.h"

namespace mxb {

// The three solvers of the system panel. Each refuses, with a message box, a system
// whose shape does not fit its mode; a failed arithmetic is reported naming "Solve".
// Both leave everything as it was. A solved system becomes the solution (frame 14,
// frmSolution); a zero pivot is reported in the Results log.

// Mode 0: the m by m + 1 system by elimination with partial pivoting. Writes the
// log only on failure.
void SolveOneShot(Core& core);
// Mode 1: the m by 1 right-hand sides by the saved LU factors of order m. A success
// adds a ruler line to the log without showing it.
void SolveByLUFactors(Core& core);
// Mode 2: the m by n + 1 system (n <= m) by its normal equations. A success adds a
// ruler line to the log without showing it.
void SolveOverdetermined(Core& core);

}  // namespace mxb
