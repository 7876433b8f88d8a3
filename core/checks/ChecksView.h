#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/Checks.h"
#include "core/View.h"

namespace mxb {

struct Core;

// The checks of one result on the workbench, and what they were computed from: the
// result's fingerprint, so that a result left as it was keeps its checks and a new
// one gets new checks.
struct CheckEntry {
  std::string key;                 // which result: "Inverse", "LU", "Eigen", ...
  std::uint64_t fingerprint = 0;
  bool skipped = false;            // cancelled before it was done; computed on the next open
  checks::CheckReport report;
};

// The Checks window: a view of its own beside the results. Nothing here ever changes
// a result, a text of the workbench or a line of the Results log. The checks are not
// saved with a project; they are computed again for what a project brings.
struct ChecksView {
  std::vector<CheckEntry> entries;  // in the order of the workbench's results
  std::string note;                 // what the last run of the checks left unsaid
  std::uint64_t revision = 0;       // bumped whenever the text changes
  WindowState window;
};

// After a task, a solve or an opened project: the checks of every result that is new
// or changed are computed (on the worker, with the progress dialog), those of results
// still on the workbench kept, those of results gone dropped. A cancel leaves a note
// and the results it did not reach unchecked.
void FollowLastTask(Core& core);

// The main window's "Checks" button and menu item: the checks brought up to date
// (skipped ones too) and the window shown.
void cmdChecks_Click(Core& core);
// The window's "Copy" button: the whole text onto the clipboard. ("Print checks" is
// a listing, printed from the window side.)
void cmdCopyChecks_Click(Core& core);
// The close box hides the window; the checks stay.
void CloseChecksWindow(Core& core);

// The whole text of the window, line by line.
std::vector<std::string> ChecksLines(const ChecksView& view);

}  // namespace mxb
