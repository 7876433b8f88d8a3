#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"

namespace mxb {

// Handlers of the main window's events that belong neither to the task dispatcher
// (core/Dispatch.h), nor to the lifecycle of A and B (core/Lifecycle.h), nor to the
// Results log (core/ResultsLog.h), nor to the special matrix's settings
// (core/tasks/SpecialMatrix.h). The printed listings are report/'s (report/Reports.h).
// Indices are FrameIds or option indices.

// Show of frame f: creates the slot's grid window if needed, restores and shows it.
// The main window is not raised afterwards.
void cmdShow_Click(Core& core, int f);

// Marks option `index` of the option array `name` ("OptCreate", "OptSystem",
// "OptPivot") as the selected one and clears the others of its group. The window
// calls it for a click, before the option's handler.
void SelectOption(ControlSet& controls, std::string_view name, int index);
// The index of the selected option of the array, or -1 when none is.
int SelectedOption(const ControlSet& controls, std::string_view name);

// Matrix and LU-factor files.
void cmdRetrieveA_Click(Core& core);
void cmdRetrieveB_Click(Core& core);
void cmdSave_Click(Core& core, int f);
void cmdSaveLU_Click(Core& core);
void cmdRetrieveLU_Click(Core& core);

// A system of linear equations from a file; the rest of the system panel is in
// core/systems/SystemPanel.h.
void cmdRetrieveSystem_Click(Core& core);

// The menus (Associate, Help and About: core/DesktopIntegration.h; Print:
// report/Reports.h).
void mnuOpen_Click(Core& core);
void mnuSave_Click(Core& core);
void mnuSaveAs_Click(Core& core);

// Files dropped onto the main window, as local paths in the order dropped.
void FilesDropped(Core& core, const std::vector<std::string>& paths);

}  // namespace mxb
