#pragma once

#include "core/Core.h"

namespace mxb {

// The panel "System of linear equations" (frame 18): its three modes, the creation,
// reset and clearing of the system, the dispatch of Solve, and the frame set-ups of
// the system and of its solution (frame 14).

// Index of OptSystem: the solution mode.
namespace SystemMode {
inline constexpr int OneShot = 0;
inline constexpr int ByLUFactors = 1;
inline constexpr int Overdetermined = 2;
}  // namespace SystemMode

// Click of OptSystem(index), after the option was selected: stores the mode and sets
// the boxes, Create, Retrieve and Retrieve LU factors by the mode.
void OptSystem_Click(Core& core, int index);
// The text of txtEquations changed: in mode 0 txtUnknowns follows it.
void txtEquations_Change(Core& core);

// Create: an empty system of the typed counts, or a message box saying which count
// is refused; a refused Create leaves the panel and any present system as they were.
void cmdCreateSystem_Click(Core& core);
// Reset: no system, both boxes "2", mode 0.
void cmdResetSystem_Click(Core& core);
// Clear: every entry 0, the size kept.
void cmdClearSystem_Click(Core& core);
// Solve: the solver of the mode; a system whose shape does not fit the mode is
// refused with a message box.
void cmdSolve_Click(Core& core);

// Removes the system and its solution and brings the panel to the state with no
// system, the boxes, Create and Retrieve enabled as the mode allows.
void ResetSystem(Core& core);
// Shapes the system grid (" =  R.H.S." over the last column), marks the system
// present and switches the panel to the state with a system.
void SetUpSystemFrame(Core& core);
// Shapes the solution grid ("  x(i) = " labels), shows frame 14 and marks the
// solution present.
void SetUpSolutionFrame(Core& core);

}  // namespace mxb
