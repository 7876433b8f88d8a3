#pragma once

#include <optional>
#include <string>

#include "core/Core.h"
#include "io/MatrixFormat.h"

namespace mxb {

// Single matrices, the system of equations and the saved LU factors in files of
// their own. A name is taken exactly as chosen in the dialog: no extension is added.
// Every chosen name becomes CurrentPath once its action has succeeded, so that a
// later Save Project writes to it (with ".mxb" appended). A cancelled dialog, and a
// file that cannot be read or does not fit, change nothing.

// Save of frame f (0 to 18): the block of its slot (for the system, the system
// section), through the save dialog.
void cmdSave_Click(Core& core, int f);
// A and B from a single-matrix file; afterwards "Open Project" cannot be chosen for
// the rest of the run.
void cmdRetrieveA_Click(Core& core);
void cmdRetrieveB_Click(Core& core);
// The system from a system file, with its mode and, in mode 1, its LU factors.
void cmdRetrieveSystem_Click(Core& core);
// The saved LU factors to and from an LU-factor file.
void cmdSaveLU_Click(Core& core);
void cmdRetrieveLU_Click(Core& core);

// What frame f's Save writes, read from the workbench: the matrix of the slot (the
// eigen slots from Workbench::eigen), and whether it is a list. Empty for an index
// that is no slot, and for the system, which is a section of its own.
std::optional<MatrixBlock> SlotBlock(const Workbench& wb, FrameId f);
// The system as the file carries it: its matrix, the selected mode and, in mode 1,
// the saved LU factors.
SystemSection SystemOf(const Core& core);
// The saved LU factors as a section.
LUFactors SavedFactors(const Workbench& wb);

// The save dialog as every Save uses it: the chosen name, or empty when cancelled.
std::string ChooseSaveFile(Core& core);

// Applies a checked system section: the system panel is reset, the mode selected,
// in mode 1 the saved LU factors replaced, the system set up and filled, and the
// boxes set. The window is shown when showWindow says so.
void ApplySystem(Core& core, SystemSection s, bool showWindow);

}  // namespace mxb
