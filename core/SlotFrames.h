#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// The pieces every frame set-up and reset is made of. Each subsystem sets up and
// resets the frames it owns with these; core/Frames.h keeps the table of them.

// The design text of the count boxes, which a reset brings back.
inline constexpr std::string_view kStartCount = "2";

// Shows or hides the frame of slot f on the main window.
void ShowFrame(Core& core, FrameId f, bool visible);

// Enables or disables the buttons of frame f that work on the slot itself: Print,
// Show and Save. The copy buttons come apart.
void EnableFrameButtons(Core& core, FrameId f, bool enabled);

// The grid of a matrix slot shaped for its matrix (created hidden when it does not
// exist yet).
void ShapeMatrixGrid(Core& core, FrameId f);

// Set-up of a result slot that only shapes its grid, shows its frame and marks the
// slot present. Every frame set-up sets its slot's flag, so whatever replays the
// set-ups (a task, an opened project, a retrieved file) leaves the flags right.
void SetUpResultFrame(Core& core, FrameId f);

// A slot emptied by its reset: counts 0, storage gone, flag false, count displays
// blank, frame hidden, window destroyed. The wide-display flag stays: only Toggle
// Width changes it. Lists keep the fixed "1" of their column display.
void ClearSlot(Core& core, FrameId f, bool blankColumns = true);

}  // namespace mxb
