/*
 * Keeps a slot's data, exists-flag, main window frame and grid window in step. Set-up makes sure
 * the grid window exists, then shapes it, shows the frame and sets the flag; clearing undoes
 * these.
 */
#include "core/SlotFrames.h"

#include "core/grids/Populate.h"

namespace mxb {

void ShowFrame(Core& core, FrameId f, bool visible) {
  core.main[ctl::fraFrame(Index(f))].visible = visible;
}

void EnableFrameButtons(Core& core, FrameId f, bool enabled) {
  const int i = Index(f);
  for (const ControlArray button : {ctl::cmdPrint, ctl::cmdShow, ctl::cmdSave}) {
    core.main[button(i)].enabled = enabled;
  }
}

void ShapeMatrixGrid(Core& core, FrameId f) {
  core.grids.Get(f);  // created hidden when it does not exist yet
  // The dimensions come from the slot, so its matrix must be in place before this call.
  const ResultSlot& s = core.wb.slot(f);
  ShapeGrid(core, f, s.rows(), s.cols(), s.wide);
}

void SetUpResultFrame(Core& core, FrameId f) {
  core.grids.Get(f);  // created hidden when it does not exist yet
  ShapeSlotGrid(core, f);
  ShowFrame(core, f, true);
  core.wb.setExists(f, true);
}

void ClearSlot(Core& core, FrameId f, bool blankColumns) {
  // Only the data is replaced, which is why the slot's wide flag survives.
  core.wb.slot(f).data = Matrix();
  core.wb.setExists(f, false);
  const FrameInfo& info = Info(f);
  core.main[info.rowsDisplay].text.clear();
  if (blankColumns) core.main[info.colsDisplay].text.clear();
  ShowFrame(core, f, false);
  core.grids.Destroy(f);
}

}  // namespace mxb
