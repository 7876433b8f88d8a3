#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Core.h"
#include "steps/Steps.h"

namespace mxb {

// The Steps window: the row operations behind a result, as the 64-bit routine took
// them (the machine track) and in fractions (the exact track), side by side. It reads
// the workbench and never writes it: no slot, label, flag or Results-log line changes.

struct StepsTaskInfo {
  StepsTask task;
  const char* caption;
};

// The task list of the Steps window, in its order.
std::span<const StepsTaskInfo> StepsTasks();

struct StepsView {
  WindowState window;

  StepsTask task = StepsTask::Determinant;
  // The matrix is shown after every `every`-th operation (and after the last).
  std::size_t every = 1;
  std::string everyText = "1";

  std::optional<MachineTrack> machine;  // none for the row echelon form
  std::optional<ExactTrack> exact;
  // Where the matrix came from; why nothing is shown; what the tracks found.
  std::string source;
  std::string message;
  std::vector<std::string> summary;
  // Larger than order 12: the first steps are recorded only on request.
  bool offerFirstSteps = false;

  // The step the grids show (an index into the longer track's steps).
  int selectedStep = 0;

  std::uint64_t revision = 0;
};

// How many steps "First steps" records of a larger matrix.
constexpr std::size_t kFirstSteps = 40;

// The main window's "Steps..." button and the Exact window's: shows the window.
void cmdSteps_Click(Core& core, StepsView& view);
// A click on the task list: records both tracks of the task on the workbench's
// matrix (A; the system for the one-shot system), or says why not.
void lstStepsTasks_Click(Core& core, StepsView& view, int index);
// "First steps": the first kFirstSteps steps of a matrix beyond order 12.
void cmdFirstSteps_Click(Core& core, StepsView& view);
// The "every k-th step" box.
void txtStepsEvery_Change(StepsView& view, std::string text);
// A click on the list of steps.
void lstSteps_Click(StepsView& view, int index);
// Both tracks as text, or as LaTeX, onto the clipboard; and printed.
void cmdCopyStepsText_Click(Core& core, StepsView& view);
void cmdCopyStepsLatex_Click(Core& core, StepsView& view);
void cmdPrintSteps_Click(Core& core, StepsView& view);

// The lines of the list of steps: "3. R2 − 3·R1 → R2   f = 3 / 1 = 3".
std::vector<std::string> StepLines(const StepsView& view);
// The number of steps in the list.
std::size_t StepCount(const StepsView& view);
// The matrix after the selected step in either track, its cell texts (the machine's
// in the grid's wide display, the exact one in fractions), its pivot, and the words
// above it; an empty shape when that track has no such step.
struct StepPane {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<std::string> cells;  // row by row
  std::int32_t pivotRow = 0;
  std::int32_t pivotCol = 0;
  std::string heading;  // "Machine: R2 − 3·R1 → R2" with the note
};
StepPane MachinePane(const StepsView& view);
StepPane ExactPane(const StepsView& view);

// Both tracks as the copy and the print give them.
std::string StepsText(const StepsView& view);
std::string StepsLatex(const StepsView& view);

}  // namespace mxb
