#pragma once

#include "core/Core.h"

namespace mxb {

// Task 8: L, U and, when rows were exchanged, the permutation matrix and the map of
// exchanges of A, with or without partial pivoting as OptPivot says. The first square
// factorization made while no LU factors are saved is also kept as the saved factors
// from which the system panel solves.
void ComputeLUFactors(Core& core);

}  // namespace mxb
