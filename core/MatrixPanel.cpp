/*
 * Moves the panel of A or B between its empty and its present state. One shared routine serves
 * each direction, and A and B differ only in the MatrixPanel record passed to it. Set-up shapes
 * the grid from the slot's matrix, so the numbers must be in the slot before it runs; removal
 * empties the slot and destroys the grid.
 */
#include "core/MatrixPanel.h"

#include <string>

#include "core/NumberText.h"
#include "core/SlotFrames.h"

namespace mxb {

namespace {

// Present or absent state of the A or B panel, in the order the buttons are named.
void SetPanelPresent(Core& core, const MatrixPanel& p, bool present) {
  EnableFrameButtons(core, p.self, present);
  core.main[p.cmdInto(Index(p.self))].enabled = present;
  core.main[p.cmdClear].enabled = present;
  core.main[p.cmdReset].enabled = present;
  // Create and Retrieve run opposite to the rest: they are enabled only while the slot is empty.
  core.main[p.cmdCreate].enabled = !present;
  core.main[p.cmdRetrieve].enabled = !present;
}

void SetUpMatrixFrame(Core& core, const MatrixPanel& p) {
  ShapeMatrixGrid(core, p.self);
  core.wb.setExists(p.self, true);
  SetPanelPresent(core, p, true);
  core.main[p.txtRows].enabled = false;
  core.main[p.txtCols].enabled = false;
  // An exchange needs both matrices, so whichever is set up second enables it; removing either one
  // disables it.
  if (core.wb.exists(p.other)) core.main[ctl::cmdExchangeAandB].enabled = true;
}

void RemoveMatrix(Core& core, const MatrixPanel& p) {
  core.history.Forget(p.self);
  ShowHistory(core);
  core.wb.setExists(p.self, false);
  core.wb.slot(p.self).data = Matrix();
  SetPanelPresent(core, p, false);
  core.main[ctl::cmdExchangeAandB].enabled = false;
  core.main[p.txtRows].text = std::string(kStartCount);
  core.main[p.txtCols].text = std::string(kStartCount);
  core.main[p.txtRows].enabled = true;
  core.main[p.txtCols].enabled = true;
  core.grids.Destroy(p.self);
}

}  // namespace

void WriteCounts(Core& core, const MatrixPanel& p) {
  const ResultSlot& s = core.wb.slot(p.self);
  core.main[p.txtRows].text = IntegerText(s.rows());
  core.main[p.txtCols].text = IntegerText(s.cols());
}

void SetUpMatrixAFrame(Core& core) { SetUpMatrixFrame(core, kPanelA); }
void SetUpMatrixBFrame(Core& core) { SetUpMatrixFrame(core, kPanelB); }

void RemoveMatrixA(Core& core) { RemoveMatrix(core, kPanelA); }
void RemoveMatrixB(Core& core) { RemoveMatrix(core, kPanelB); }

}  // namespace mxb
