#pragma once

#include "core/View.h"

namespace mxb {

// Declares every control of the main window with its design caption, tooltip and
// initial enabled and visible state.
void DeclareMainWindowControls(ControlSet& controls);

}  // namespace mxb
