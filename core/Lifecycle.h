#pragma once

#include "core/Core.h"

namespace mxb {

// The handlers of the A and B panels: how A and B come into being and go away, and
// how matrices move between slots. Their frame set-ups and removals are in
// core/MatrixPanel.h.

void cmdCreateA_Click(Core& core);
void cmdCreateB_Click(Core& core);
void cmdClearA_Click(Core& core);
void cmdClearB_Click(Core& core);
void cmdResetA_Click(Core& core);
void cmdResetB_Click(Core& core);
void cmdExchangeAandB_Click(Core& core);
// f is the FrameId of the frame whose button was pressed.
void cmdIntoA_Click(Core& core, int f);
void cmdIntoB_Click(Core& core, int f);

}  // namespace mxb
