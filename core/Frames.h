#pragma once

#include "core/Core.h"

namespace mxb {

// The one table of the frames: for each slot, the set-up that shapes its grid, shows
// its frame, sets its panel and marks it present (its counts are set before), and the
// reset that empties it again. Each subsystem keeps the routines of the frames it
// owns; this table only names them.
struct FrameRoutines {
  FrameId frame;
  void (*setUp)(Core&);
  void (*reset)(Core&);  // slots that share one result share its reset (L, U, ...)
};

const FrameRoutines& RoutinesOf(FrameId f);

// The frame set-up of slot f, as the table has it.
void SetUpFrame(Core& core, FrameId f);
// The reset of the result that slot f shows, as the table has it.
void ResetFrame(Core& core, FrameId f);

}  // namespace mxb
