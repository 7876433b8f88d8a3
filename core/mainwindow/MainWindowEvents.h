#pragma once

#include <string>
#include <string_view>

#include "core/Core.h"

namespace mxb {

// Handlers of the main window's events that belong neither to the task dispatcher
// (core/Dispatch.h), nor to the lifecycle of A and B (core/Lifecycle.h), nor to the
// Results log (core/ResultsLog.h), nor to the special matrix's settings
// (core/tasks/CreatedMatrix.h). The printed listings are report/'s (report/Reports.h).
// Indices are FrameIds or option indices.

// Show of frame f: creates the slot's grid window if needed, restores and shows it.
// The main window is not raised afterwards.
void cmdShow_Click(Core& core, int f);

// Marks option `index` of the option array `group` (ctl::OptCreate, ctl::OptSystem,
// ctl::OptPivot) as the selected one and clears the others of its group. The window
// calls it for a click, before the option's handler.
void SelectOption(ControlSet& controls, ControlArray group, int index);
// The index of the selected option of the array, or -1 when none is.
int SelectedOption(const ControlSet& controls, ControlArray group);

// The system panel is in core/systems/SystemPanel.h; the matrix, system and
// LU-factor files in io/MatrixFiles.h.

// The menus (Open, Save and Save Project As with the dropped files:
// io/ProjectFile.h; Associate: io/AssociationFiles.h; Help and About:
// core/DesktopIntegration.h; Print:
// report/Reports.h).

}  // namespace mxb
