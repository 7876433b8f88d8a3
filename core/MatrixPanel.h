#pragma once

#include "core/Core.h"

namespace mxb {

// The panels of A and B: their controls, the frame set-up of a present matrix and the
// removal that brings the panel back to its start. The handlers of their buttons are
// in core/Lifecycle.h.

// The controls of one panel; B's twin of "==>B" is "==>A" and its exchange partner
// is A.
struct MatrixPanel {
  FrameId self;
  FrameId other;
  const char* name;  // "A" or "B"
  ControlId txtRows;
  ControlId txtCols;
  ControlId cmdCreate;
  ControlId cmdRetrieve;
  ControlId cmdClear;
  ControlId cmdReset;
  ControlArray cmdInto;  // the copy into the other matrix
};

inline constexpr MatrixPanel kPanelA{FrameId::A,      FrameId::B,        "A",
                                     ctl::txtRowsA,   ctl::txtColsA,     ctl::cmdCreateA,
                                     ctl::cmdRetrieveA, ctl::cmdClearA,  ctl::cmdResetA,
                                     ctl::cmdIntoB};
inline constexpr MatrixPanel kPanelB{FrameId::B,      FrameId::A,        "B",
                                     ctl::txtRowsB,   ctl::txtColsB,     ctl::cmdCreateB,
                                     ctl::cmdRetrieveB, ctl::cmdClearB,  ctl::cmdResetB,
                                     ctl::cmdIntoA};

// The boxes of a present matrix show its counts; the tasks read them from there.
void WriteCounts(Core& core, const MatrixPanel& p);

// Frame set-up of A or B: the grid shaped for the matrix, the panel in its present
// state, the count boxes locked, the exchange enabled when the other matrix exists.
void SetUpMatrixAFrame(Core& core);
void SetUpMatrixBFrame(Core& core);

// A or B removed on its own, without a question and without touching any result: the
// state of their panel at start. Reset A and Reset B end with it, and opening a
// project clears what the file does not hold with it.
void RemoveMatrixA(Core& core);
void RemoveMatrixB(Core& core);

}  // namespace mxb
