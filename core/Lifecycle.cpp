#include "core/Lifecycle.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/grids/GridRebuild.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "core/systems/SystemPanel.h"
#include "core/tasks/Determinant.h"
#include "core/tasks/Eigen.h"

namespace mxb {

namespace {

std::string Frame(FrameId f) { return Indexed("fraFrame", Index(f)); }

// The controls of the A and B panels; B's twin of "==>B" is "==>A" and its exchange
// partner is A.
struct Panel {
  FrameId self;
  FrameId other;
  const char* name;  // "A" or "B"
  const char* txtRows;
  const char* txtCols;
  const char* cmdCreate;
  const char* cmdRetrieve;
  const char* cmdClear;
  const char* cmdReset;
  const char* cmdInto;  // the copy into the other matrix
};

const Panel kPanelA{FrameId::A,   FrameId::B,     "A",         "txtRowsA",  "txtColsA",
                    "cmdCreateA", "cmdRetrieveA", "cmdClearA", "cmdResetA", "cmdIntoB"};
const Panel kPanelB{FrameId::B,   FrameId::A,     "B",         "txtRowsB",  "txtColsB",
                    "cmdCreateB", "cmdRetrieveB", "cmdClearB", "cmdResetB", "cmdIntoA"};

// The design text of the count boxes, which a reset brings back.
constexpr std::string_view kStartCount = "2";

// The frame buttons that work on the slot itself; the copy buttons come apart.
constexpr const char* kFrameButtons[] = {"cmdPrint", "cmdShow", "cmdSave"};

void ShapeMatrixGrid(Core& core, FrameId f) {
  core.grids.Get(f);  // created hidden when it does not exist yet
  const ResultSlot& s = core.wb.slot(f);
  ShapeGrid(core, f, s.rows(), s.cols(), s.wide);
}

// Set-up of a result slot that only shapes its grid, shows its frame and marks the
// slot present. Every frame set-up sets its slot's flag, so whatever replays the
// set-ups (a task, an opened project, a retrieved file) leaves the flags right.
void SetUpResultFrame(Core& core, FrameId f) {
  core.grids.Get(f);  // created hidden when it does not exist yet
  ShapeSlotGrid(core, f);
  core.main[Frame(f)].visible = true;
  core.wb.setExists(f, true);
}

// Present or absent state of the A or B panel, in the order the buttons are named.
void SetPanelPresent(Core& core, const Panel& p, bool present) {
  const int index = Index(p.self);
  for (const char* button : kFrameButtons) core.main[Indexed(button, index)].enabled = present;
  core.main[Indexed(p.cmdInto, index)].enabled = present;
  core.main[p.cmdClear].enabled = present;
  core.main[p.cmdReset].enabled = present;
  core.main[p.cmdCreate].enabled = !present;
  core.main[p.cmdRetrieve].enabled = !present;
}

void SetUpMatrixFrame(Core& core, const Panel& p) {
  ShapeMatrixGrid(core, p.self);
  core.wb.setExists(p.self, true);
  SetPanelPresent(core, p, true);
  core.main[p.txtRows].enabled = false;
  core.main[p.txtCols].enabled = false;
  if (core.wb.exists(p.other)) core.main["cmdExchangeAandB"].enabled = true;
}

// The boxes of a present matrix show its counts; the tasks read them from there.
void WriteCounts(Core& core, const Panel& p) {
  const ResultSlot& s = core.wb.slot(p.self);
  core.main[p.txtRows].text = IntegerText(s.rows());
  core.main[p.txtCols].text = IntegerText(s.cols());
}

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

void CreateMatrix(Core& core, const Panel& p, void (*setUp)(Core&)) {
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
  setUp(core);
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

// The end of Reset A or Reset B: the matrix is gone and its panel back to its start.
void RemoveMatrix(Core& core, const Panel& p) {
  core.history.Forget(p.self);
  ShowHistory(core);
  core.wb.setExists(p.self, false);
  core.wb.slot(p.self).data = Matrix();
  SetPanelPresent(core, p, false);
  core.main["cmdExchangeAandB"].enabled = false;
  core.main[p.txtRows].text = std::string(kStartCount);
  core.main[p.txtCols].text = std::string(kStartCount);
  core.main[p.txtRows].enabled = true;
  core.main[p.txtCols].enabled = true;
  core.grids.Destroy(p.self);
}

// A slot emptied by its reset: counts 0, storage gone, flag false, count displays
// blank, frame hidden, window destroyed. The wide-display flag stays: only Toggle
// Width changes it. Lists keep the fixed "1" of their column display.
void ClearSlot(Core& core, FrameId f, bool blankColumns = true) {
  core.wb.slot(f).data = Matrix();
  core.wb.setExists(f, false);
  const FrameInfo& info = Info(f);
  core.main[info.rowsDisplay].text.clear();
  if (blankColumns) core.main[info.colsDisplay].text.clear();
  core.main[Frame(f)].visible = false;
  core.grids.Destroy(f);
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

void CopyInto(Core& core, const Panel& target, int f) {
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
  WithinMemory(core, "Create A", [&] { CreateMatrix(core, kPanelA, &SetUpMatrixAFrame); });
}
void cmdCreateB_Click(Core& core) {
  WithinMemory(core, "Create B", [&] { CreateMatrix(core, kPanelB, &SetUpMatrixBFrame); });
}

void cmdClearA_Click(Core& core) {
  WithinMemory(core, "Clear A", [&] { RecordSlots(core, "Clear A", {FrameId::A}, [&] { ClearMatrix(core, FrameId::A); }); });
}
void cmdClearB_Click(Core& core) {
  WithinMemory(core, "Clear B", [&] { RecordSlots(core, "Clear B", {FrameId::B}, [&] { ClearMatrix(core, FrameId::B); }); });
}

void cmdResetA_Click(Core& core) {
  if (AskBeforeReset(core, "A") != Answer::Yes) return;
  ResetSum(core);
  ResetDifference(core);
  ResetProduct(core);
  ResetDeterminant(core);
  ResetTrace(core);
  ResetInverse(core);
  ResetAdjoint(core);
  ResetLU(core);
  ResetQR(core);
  ResetDefiniteness(core);
  ResetSymmetry(core);
  ResetEigenResults(core);
  ResetTranspose(core);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
  RemoveMatrix(core, kPanelA);
}

void cmdResetB_Click(Core& core) {
  if (AskBeforeReset(core, "B") != Answer::Yes) return;
  ResetSum(core);
  ResetDifference(core);
  ResetProduct(core);
  RemoveMatrix(core, kPanelB);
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
  SetUpMatrixAFrame(core);
  core.grids.Show(FrameId::A);
  SetUpMatrixBFrame(core);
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

void SetUpFrame(Core& core, FrameId f) {
  switch (f) {
    case FrameId::A: SetUpMatrixAFrame(core); return;
    case FrameId::B: SetUpMatrixBFrame(core); return;
    case FrameId::Created: SetUpCreatedFrame(core); return;
    case FrameId::Exchanges: SetUpExchangeMapFrame(core); return;
    case FrameId::Eigenvalues: SetUpEigenvalueFrame(core); return;
    case FrameId::Eigenvectors: SetUpEigenvectorFrame(core); return;
    case FrameId::System: SetUpSystemFrame(core); return;
    case FrameId::Solution: SetUpSolutionFrame(core); return;
    default: SetUpResultFrame(core, f); return;
  }
}

void SetUpMatrixAFrame(Core& core) { SetUpMatrixFrame(core, kPanelA); }
void SetUpMatrixBFrame(Core& core) { SetUpMatrixFrame(core, kPanelB); }
void SetUpSumFrame(Core& core) { SetUpResultFrame(core, FrameId::Sum); }
void SetUpDifferenceFrame(Core& core) { SetUpResultFrame(core, FrameId::Difference); }
void SetUpProductFrame(Core& core) { SetUpResultFrame(core, FrameId::Product); }
void SetUpLFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::L); }
void SetUpUFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::U); }
void SetUpQFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::Q); }
void SetUpRFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::R); }
void SetUpInverseFrame(Core& core) { SetUpResultFrame(core, FrameId::Inverse); }
void SetUpAdjointFrame(Core& core) { SetUpResultFrame(core, FrameId::Adjoint); }
void SetUpTransposeFrame(Core& core) { SetUpResultFrame(core, FrameId::Transpose); }
void SetUpPermutationFrame(Core& core) { SetUpResultFrame(core, FrameId::Permutation); }

void SetUpCreatedFrame(Core& core) {
  const FrameId f = FrameId::Created;
  ShapeMatrixGrid(core, f);
  core.wb.setExists(f, true);
  for (const char* button : kFrameButtons) core.main[Indexed(button, Index(f))].enabled = true;
  core.main[Indexed("cmdIntoA", Index(f))].enabled = true;
  core.main[Indexed("cmdIntoB", Index(f))].enabled = true;
}

void SetUpExchangeMapFrame(Core& core) {
  const FrameId f = FrameId::Exchanges;
  core.wb.setExists(f, true);
  core.grids.Get(f);
  ShapeSlotGrid(core, f);  // one column, no header cells
  core.main[Frame(f)].visible = true;
}

void ResetSum(Core& core) { ClearSlot(core, FrameId::Sum); }
void ResetDifference(Core& core) { ClearSlot(core, FrameId::Difference); }
void ResetProduct(Core& core) { ClearSlot(core, FrameId::Product); }

void ResetTrace(Core& core) {
  core.wb.trace = ScalarResult{};
  core.main["lblTraceOfA"].text.clear();
}

void ResetInverse(Core& core) { ClearSlot(core, FrameId::Inverse); }

void ResetAdjoint(Core& core) {
  ClearSlot(core, FrameId::Adjoint);
  core.wb.workRows = 0;
}

void ResetLU(Core& core) {
  Workbench& wb = core.wb;
  ClearSlot(core, FrameId::L);
  ClearSlot(core, FrameId::U);
  ClearSlot(core, FrameId::Permutation);
  ClearSlot(core, FrameId::Exchanges, false);
  wb.rowExchanges = 0;
  wb.pivotingAllowed = false;

  // Saved factors belong to no slot: once saved they outlive every reset.
  if (wb.savedLU) return;
  core.main["cmdSaveLU"].enabled = false;
  wb.savedL = Matrix();
  wb.savedU = Matrix();
  wb.savedMap = Matrix();
  if (core.main["OptSystem(1)"].checked) {
    // Without saved factors there is nothing to solve by: the panel of that mode
    // goes back to its start and cannot create a system.
    core.main["txtEquations"].text = std::string(kStartCount);
    core.main["txtUnknowns"].text = std::string(kStartCount);
    core.main["cmdCreateSystem"].enabled = false;
    core.main["cmdRetrieveSystem"].enabled = false;
  }
}

void ResetQR(Core& core) {
  ClearSlot(core, FrameId::Q);
  ClearSlot(core, FrameId::R);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
}

void ResetDefiniteness(Core& core) {
  core.wb.definiteness = TextResult{};
  core.main["lblDefiniteness"].text.clear();
}

void ResetSymmetry(Core& core) {
  core.wb.symmetry = TextResult{};
  core.wb.symmetric = false;
  core.main["lblSymmetry"].text.clear();
}

void ResetEigenResults(Core& core) {
  Workbench& wb = core.wb;
  // Counts, storage and the parameters of the last run; the four fields keep what
  // the person typed, and the next run reads them again.
  wb.eigen = EigenResult{};
  wb.workRows = 0;
  wb.workCols = 0;
  wb.eigenParameters = EigenParameters{};

  ClearSlot(core, FrameId::Eigenvalues, false);
  ClearSlot(core, FrameId::Eigenvectors);
}

void ResetTranspose(Core& core) {
  ClearSlot(core, FrameId::Transpose);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
}

void RemoveMatrixA(Core& core) { RemoveMatrix(core, kPanelA); }
void RemoveMatrixB(Core& core) { RemoveMatrix(core, kPanelB); }

void ResetCreated(Core& core) {
  const FrameId f = FrameId::Created;
  core.history.Forget(f);
  ShowHistory(core);
  core.wb.slot(f).data = Matrix();
  core.wb.setExists(f, false);
  for (const char* button : kFrameButtons) core.main[Indexed(button, Index(f))].enabled = false;
  core.main[Indexed("cmdIntoA", Index(f))].enabled = false;
  core.main[Indexed("cmdIntoB", Index(f))].enabled = false;
  core.grids.Destroy(f);
}

}  // namespace mxb
