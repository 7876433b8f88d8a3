#pragma once

#include <string_view>
#include <string>
#include <vector>

#include "core/Core.h"

namespace mxb {

struct DefinitenessResult;

// Task 10: the classification of the symmetric matrix A by its leading principal
// minors into lblDefiniteness, and the pivots and minors into the Results log. An
// unsymmetric A is refused after the symmetry result is brought up to date.
void TestDefiniteness(Core& core, std::string_view caption);
// Clears the definiteness result and its label; part of Reset A.
void ResetDefiniteness(Core& core);

// The Results-log block of one definiteness run, ruler line included.
std::vector<std::string> DefinitenessLines(const DefinitenessResult& r);

}  // namespace mxb
