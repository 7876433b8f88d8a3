#pragma once

#include <string>
#include <string_view>

#include "core/View.h"

namespace mxb {

// Declares every control of the main window with its design caption or text,
// tooltip, initial enabled and visible state, and the options selected at start.
void DeclareMainWindowControls(ControlSet& controls);

// The sixteen text boxes of the main window; each selects its whole text when it
// gains the focus, so that typing replaces it.
inline constexpr ControlId kMainWindowTextBoxes[] = {
    ctl::txtRowsA,       ctl::txtColsA,       ctl::txtRowsB,     ctl::txtColsB,
    ctl::txtError,       ctl::txtMaxcy,       ctl::txtErs,       ctl::txtPert,
    ctl::txtScalar,      ctl::txtShift,       ctl::txtRandLow,   ctl::txtRandHigh,
    ctl::txtRowsCreated, ctl::txtColsCreated, ctl::txtEquations, ctl::txtUnknowns,
};

}  // namespace mxb
