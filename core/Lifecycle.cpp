#include "core/Lifecycle.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/Frames.h"
#include "core/MatrixPanel.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "core/grids/GridRebuild.h"
#include "core/grids/Populate.h"
#include "core/tasks/Basic.h"
#include "core/tasks/Definiteness.h"
#include "core/tasks/Determinant.h"

namespace mxb {

namespace {

// Makes m the matrix of slot f with its grid laid out anew (and filled), or, when
// memory runs out, throws with both as they were. The editor of the slot's window is
// hidden: it belonged to the matrix that is gone, and its text must not be committed
// into the new one.
void ReplaceMatrix(Core& core, FrameId f, Matrix m, GridRebuild::Content content) {
  ResultSlot& slot = core.wb.slot(f);
  Matrix previous = std::exchange(slot.data, std::move(m));
  try {
    GridRebuild grid(core, f, content);
    grid.Keep();
  } catch (...) {
    slot.data = std::move(previous);
    throw;
  }
  core.grids.Get(f).HideEditor();
}

void RefuseCount(Core& core, const std::string& text) {
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

void CreateMatrix(Core& core, const MatrixPanel& p) {
  const std::string limit = IntegerText(Matrix::kMaxEntries);
  const std::optional<std::int64_t> rows = TypedCount(core.main[p.txtRows].text);
  if (!rows) {
    RefuseCount(core, std::string("Please type the number of rows of ") + p.name + ", from 1 to " +
                          limit + ".");
    return;
  }
  const std::optional<std::int64_t> cols = TypedCount(core.main[p.txtCols].text);
  if (!cols) {
    RefuseCount(core, std::string("Please type the number of columns of ") + p.name +
                          ", from 1 to " + limit + ".");
    return;
  }
  if (!Matrix::CanHold(*rows, *cols)) {
    RefuseCount(core, std::string("Matrix ") + p.name + " cannot have " + IntegerText(*rows) +
                          " rows and " + IntegerText(*cols) + " columns: at most " + limit +
                          " entries are allowed.");
    return;
  }
  // A grid view counts its extent in 32-bit pixels: a shape wider or taller than that
  // would show as a blank grid in one of the two displays.
  const std::int64_t maxCols = MaxGridColumns(core.wb);
  const std::int64_t maxRows = MaxGridRows(core.wb);
  if (*cols > maxCols || *rows > maxRows) {
    const bool wide = *cols > maxCols;
    RefuseCount(core, std::string("Matrix ") + p.name + " cannot have " + IntegerText(*rows) +
                          " rows and " + IntegerText(*cols) + " columns: its grid can show at most " +
                          IntegerText(wide ? maxCols : maxRows) + (wide ? " columns." : " rows."));
    return;
  }

  // The counts live in the matrix itself, so it is allocated before its frame set-up
  // shapes the grid from them; the grid's data cells stay empty until typed or filled.
  // Matrix and grid are both made before anything else changes.
  core.history.Forget(p.self);
  ShowHistory(core);
  ReplaceMatrix(core, p.self,
                Matrix(static_cast<std::int32_t>(*rows), static_cast<std::int32_t>(*cols)),
                GridRebuild::Content::Empty);
  WriteCounts(core, p);  // "2.6" was taken as 3: the box now says so
  SetUpFrame(core, p.self);
  core.grids.Show(p.self);
  core.desktop.RaiseMainWindow();
}

void ClearMatrix(Core& core, FrameId f) {
  if (!core.wb.exists(f)) return;  // the button is disabled then
  const ResultSlot& s = core.wb.slot(f);
  ReplaceMatrix(core, f, Matrix(s.rows(), s.cols()), GridRebuild::Content::Filled);
}

Answer AskBeforeReset(Core& core, const char* name) {
  MessageRequest request;
  request.text = std::string("This action will reset all results associated with matrix ") + name +
                 ".\r\rDo you wish to proceed?\r\r";
  request.caption = "Warning!";
  request.icon = MessageIcon::Critical;
  request.buttons = MessageButtons::YesNoCancel;
  request.defaultButton = Answer::Yes;
  return core.desktop.ShowMessage(request);
}

// The matrix that "==>A" or "==>B" of frame f brings in, as its slot holds it; lists
// come as n by 1. Empty when the slot holds nothing to copy.
Matrix CopySource(const Workbench& wb, FrameId f) {
  const EigenResult& e = wb.eigen;
  switch (f) {
    case FrameId::Eigenvectors: {
      if (e.foundCount < 1 || e.order < 1) return Matrix();
      Matrix m(e.order, e.foundCount);
      for (std::int32_t i = 1; i <= e.order; ++i) {
        for (std::int32_t j = 1; j <= e.foundCount; ++j) m(i, j) = e.eigenvectors(i, j);
      }
      return m;
    }
    case FrameId::Eigenvalues: {
      // The list has room for every possible eigenvalue; only the found ones count.
      if (e.foundCount < 1) return Matrix();
      Matrix m(e.foundCount, 1);
      for (std::int32_t i = 1; i <= e.foundCount; ++i) m(i, 1) = e.eigenvalues(i, 1);
      return m;
    }
    default:
      return wb.slot(f).data;
  }
}

void CopyInto(Core& core, const MatrixPanel& target, int f) {
  // Frame 18 has no copy buttons and a matrix has none into itself.
  if (f < 0 || f > Index(FrameId::Exchanges) || f == Index(target.self)) return;
  const FrameId source = FrameAt(f);
  if (!core.wb.exists(source)) return;  // its frame is hidden, so nobody pressed it

  Matrix copy = CopySource(core.wb, source);
  if (copy.empty()) {
    // A later eigen run that found nothing leaves its frames up with a count of 0.
    std::string text = "\"";
    text += Info(source).frameCaption;
    text += "\" holds no entries: there is nothing to copy into ";
    text += target.name;
    text += '.';
    ShowOkMessage(core.desktop, text, MessageIcon::Critical);
    return;
  }
  // The copy goes in like any result: counts into the boxes, the panel's set-up, the
  // grid filled and shown, the editor hidden so no half-typed text lands on it.
  PublishMatrix(core, target.self, std::move(copy));
  core.desktop.RaiseMainWindow();
}

}  // namespace

// Every handler that allocates finishes, or runs out of memory with the workbench as
// it was and says so, naming what the person asked for by its button.
void cmdCreateA_Click(Core& core) {
  WithinMemory(core, "Create A", [&] { CreateMatrix(core, kPanelA); });
}
void cmdCreateB_Click(Core& core) {
  WithinMemory(core, "Create B", [&] { CreateMatrix(core, kPanelB); });
}

void cmdClearA_Click(Core& core) {
  WithinMemory(core, "Clear A", [&] { RecordSlots(core, "Clear A", {FrameId::A}, [&] { ClearMatrix(core, FrameId::A); }); });
}
void cmdClearB_Click(Core& core) {
  WithinMemory(core, "Clear B", [&] { RecordSlots(core, "Clear B", {FrameId::B}, [&] { ClearMatrix(core, FrameId::B); }); });
}

// Every result of A goes, then A itself; Reset B takes only the results of A and B.
void cmdResetA_Click(Core& core) {
  if (AskBeforeReset(core, "A") != Answer::Yes) return;
  using enum FrameId;
  for (FrameId f : {Sum, Difference, Product, Inverse, Adjoint, L, Q, Eigenvalues, Transpose}) {
    ResetFrame(core, f);
  }
  ResetDeterminant(core);
  ResetTrace(core);
  ResetDefiniteness(core);
  ResetSymmetry(core);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
  ResetFrame(core, A);
}

void cmdResetB_Click(Core& core) {
  if (AskBeforeReset(core, "B") != Answer::Yes) return;
  using enum FrameId;
  for (FrameId f : {Sum, Difference, Product}) ResetFrame(core, f);
  ResetFrame(core, B);
}

namespace {

void ExchangeAandB(Core& core) {
  Workbench& wb = core.wb;
  if (!wb.exists(FrameId::A) || !wb.exists(FrameId::B)) return;  // disabled then
  // Only the matrices move; each window keeps its own display width. Both grids are
  // laid out and filled for their new matrices before anything else changes.
  std::swap(wb.A(), wb.B());
  try {
    GridRebuild a(core, FrameId::A, GridRebuild::Content::Filled);
    GridRebuild b(core, FrameId::B, GridRebuild::Content::Filled);
    a.Keep();
    b.Keep();
  } catch (...) {
    std::swap(wb.A(), wb.B());
    throw;
  }
  core.grids.Get(FrameId::A).HideEditor();
  core.grids.Get(FrameId::B).HideEditor();
  WriteCounts(core, kPanelA);
  WriteCounts(core, kPanelB);
  SetUpFrame(core, FrameId::A);
  core.grids.Show(FrameId::A);
  SetUpFrame(core, FrameId::B);
  core.grids.Show(FrameId::B);
  core.desktop.RaiseMainWindow();
}

}  // namespace

void cmdExchangeAandB_Click(Core& core) {
  WithinMemory(core, "A <==> B",
               [&] { RecordSlots(core, "A <==> B", {FrameId::A, FrameId::B}, [&] { ExchangeAandB(core); }); });
}

void cmdIntoA_Click(Core& core, int f) {
  WithinMemory(core, "==>A", [&] { RecordSlots(core, "==>A", {FrameId::A}, [&] { CopyInto(core, kPanelA, f); }); });
}
void cmdIntoB_Click(Core& core, int f) {
  WithinMemory(core, "==>B", [&] { RecordSlots(core, "==>B", {FrameId::B}, [&] { CopyInto(core, kPanelB, f); }); });
}

}  // namespace mxb
