#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 8: L, U and, when rows were exchanged, the permutation matrix and the map of
// exchanges of A, with or without partial pivoting as OptPivot says. The first square
// factorization made while no LU factors are saved is also kept as the saved factors
// from which the system panel solves.
void ComputeLUFactors(Core& core, std::string_view caption);


// The frames of L, U, the permutation matrix and the map of exchanges (one column,
// no header cells), and the reset of all four; saved factors outlive it.
void SetUpLFactorFrame(Core& core);
void SetUpUFactorFrame(Core& core);
void SetUpPermutationFrame(Core& core);
void SetUpExchangeMapFrame(Core& core);
void ResetLU(Core& core);

}  // namespace mxb
