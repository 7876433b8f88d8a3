#pragma once

#include "core/Core.h"

namespace mxb {

// The one table of the frames: for each slot, the set-up that shapes its grid, shows
// its frame, sets its panel and marks it present (its counts are set before), and the
// reset that empties it again. Each subsystem keeps the routines of the frames it
// owns; the table only names them. Slots that share one result (L, U, the
// permutation and the map of exchanges) share its reset.

// The frame set-up of slot f, as the table has it.
void SetUpFrame(Core& core, FrameId f);
// The reset of the result that slot f shows, as the table has it.
void ResetFrame(Core& core, FrameId f);

}  // namespace mxb
