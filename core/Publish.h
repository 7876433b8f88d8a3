#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "core/Core.h"

namespace mxb {

struct PublishOptions {
  bool showWindow = true;
};

// Makes m the new content of slot f, in the order every task publishes a matrix: the
// slot's numbers (its counts are m's), the counts in the frame's count displays, the
// slot's frame set-up (grid shaped, frame visible, panel state, exists-flag), the grid
// window shown, the grid filled. The cell editor of the slot's window is hidden, so
// no half-typed text is committed over the new numbers.
//
// Either all of it happens or none: the new grid is shaped and filled before anything
// changes, so when memory runs out std::bad_alloc leaves the workbench as it was.
//
// For every slot whose numbers live in Workbench::slot(f).data: the matrix results,
// A, B, the created matrix, the solution, the system and the map of exchanges; the
// eigen slots keep theirs in Workbench::eigen.
void PublishMatrix(Core& core, FrameId f, Matrix m, PublishOptions options = {});

// One result of a task that publishes several (L and U, Q and R).
struct PublishItem {
  FrameId f;
  Matrix m;
  PublishOptions options = {};
};

// PublishMatrix for several slots as one step, in the order given: every grid is
// shaped and filled before any slot is committed, so when memory runs out on the last
// one, none of them has changed. The items' matrices are moved from.
void PublishMatrices(Core& core, std::span<PublishItem> items);

// The same for a slot whose numbers are in place already, the eigen slots included:
// shapes and fills its grid aside, then writes the count displays, runs the frame
// set-up, shows the window. Opening a project and the eigen task use it.
void PublishSlot(Core& core, FrameId f, PublishOptions options = {});

// The row and column counts slot f shows: those of its matrix, or for the eigen
// slots the found count by 1 and the order by the found count.
std::pair<std::int32_t, std::int32_t> SlotCounts(const Workbench& wb, FrameId f);

}  // namespace mxb
