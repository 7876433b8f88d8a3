#include "core/systems/SystemPanel.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/mainwindow/MainWindowEvents.h"
#include "core/NumberText.h"
#include "core/SlotFrames.h"
#include "core/grids/Populate.h"
#include "core/TaskRun.h"
#include "core/systems/Solvers.h"

namespace mxb {

namespace {

constexpr FrameId kSystem = FrameId::System;
constexpr FrameId kSolution = FrameId::Solution;

// The controls that work on a present system: its frame set-up enables them and
// ResetSystem disables them.
constexpr ControlId kSystemControls[] = {ctl::cmdPrint(18),   ctl::cmdShow(18),
                                         ctl::cmdSave(18),    ctl::cmdClearSystem,
                                         ctl::cmdResetSystem, ctl::cmdSolve};

// The enabling of the creation controls by mode; the texts of the boxes are the
// click's business, not this.
void EnableCreationControls(Core& core, int mode) {
  ControlSet& c = core.main;
  const bool canCreate = mode != SystemMode::ByLUFactors || core.wb.savedLU;
  c[ctl::cmdRetrieveLU].enabled = mode == SystemMode::ByLUFactors;
  c[ctl::txtEquations].enabled = mode != SystemMode::ByLUFactors;
  c[ctl::txtUnknowns].enabled = mode == SystemMode::Overdetermined;
  c[ctl::cmdCreateSystem].enabled = canCreate;
  c[ctl::cmdRetrieveSystem].enabled = canCreate;
}

void Refuse(Core& core, std::string_view text) {
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

// The counts of the system that Create makes in the present mode, or nullopt after
// a message box that says which count is refused.
std::optional<std::pair<std::int32_t, std::int32_t>> RequestedShape(Core& core) {
  const int mode = core.wb.systemMode;
  const std::string limit = IntegerText(Matrix::kMaxEntries);
  const std::string& equationsText = core.main[ctl::txtEquations].text;
  const std::string& unknownsText = core.main[ctl::txtUnknowns].text;

  const std::optional<std::int64_t> m = TypedCount(equationsText);
  if (!m) {
    Refuse(core, "Please type the number of equations, from 1 to " + limit + ".");
    return std::nullopt;
  }
  std::int64_t columns = 1;  // by LU factors the system holds only right-hand sides
  if (mode != SystemMode::ByLUFactors) {
    const std::optional<std::int64_t> n = TypedCount(unknownsText);
    if (!n) {
      Refuse(core, "Please type the number of unknowns, from 1 to " + limit + ".");
      return std::nullopt;
    }
    if (mode == SystemMode::Overdetermined &&
        LeadingNumber(equationsText).value_or(0.0) < LeadingNumber(unknownsText).value_or(0.0)) {
      Refuse(core, "Can't have more unknowns than equations");
      return std::nullopt;
    }
    // Both counts are rounded alike, so in mode 0 the system is square whatever the
    // (equal) texts are.
    columns = *n + 1;
    if (!Matrix::CanHold(*m, columns)) {
      Refuse(core, "The system cannot have " + IntegerText(*m) + " equations and " +
                       IntegerText(*n) + " unknowns: at most " + limit +
                       " entries are allowed, right-hand sides included.");
      return std::nullopt;
    }
  }
  return std::pair{static_cast<std::int32_t>(*m), static_cast<std::int32_t>(columns)};
}

}  // namespace

void OptSystem_Click(Core& core, int index) {
  if (index < SystemMode::OneShot || index > SystemMode::Overdetermined) return;
  core.wb.systemMode = static_cast<std::int16_t>(index);
  EnableCreationControls(core, index);
  ControlSet& c = core.main;
  if (index == SystemMode::OneShot) {
    c[ctl::txtUnknowns].text = c[ctl::txtEquations].text;
  } else if (index == SystemMode::ByLUFactors && core.wb.savedLU) {
    // The coefficients are the saved factors: their order is the system's size.
    c[ctl::txtEquations].text = IntegerText(core.wb.savedL.rows());
    c[ctl::txtUnknowns].text = c[ctl::txtEquations].text;
  }
}

void txtEquations_Change(Core& core) {
  if (core.main[ctl::OptSystem(0)].checked) {
    core.main[ctl::txtUnknowns].text = core.main[ctl::txtEquations].text;
  }
}

void cmdCreateSystem_Click(Core& core) {
  if (core.wb.systemMode == SystemMode::ByLUFactors && !core.wb.savedLU) return;  // disabled
  // Everything is checked before the present system goes, so a refused Create
  // leaves it in place.
  const auto shape = RequestedShape(core);
  if (!shape) return;
  WithinMemory(core, "Creating the system", [&] {
    Matrix s(shape->first, shape->second);  // the large allocation, before any change
    ResetSystem(core);
    // The counts live in the matrix, so it is in place before the frame set-up shapes
    // the grid from them; the data cells stay empty until the person types.
    core.wb.slot(kSystem).data = std::move(s);
    SetUpSystemFrame(core);
    core.grids.Show(kSystem);
  });
  core.desktop.RaiseMainWindow();
}

void cmdResetSystem_Click(Core& core) {
  ResetSystem(core);
  core.main[ctl::txtEquations].text = std::string(kStartCount);
  core.main[ctl::txtUnknowns].text = std::string(kStartCount);
  SelectOption(core.main, ctl::OptSystem, SystemMode::OneShot);
  OptSystem_Click(core, SystemMode::OneShot);
}

void cmdClearSystem_Click(Core& core) {
  if (!core.wb.exists(kSystem)) return;  // the button is disabled then
  WithinMemory(core, "Clearing the system", [&] {
  RecordSlots(core, "Clear system", {kSystem}, [&] {
    ResultSlot& s = core.wb.slot(kSystem);
    Matrix zeros(s.rows(), s.cols());
    s.data = std::move(zeros);
    core.grids.Get(kSystem).HideEditor();
    FillGrid(core, kSystem);
  });
  });
}

void cmdSolve_Click(Core& core) {
  if (!core.wb.exists(kSystem)) return;  // the button is disabled then
  // Typed entries are in the system already; no editor stays open over a cell whose
  // number is being solved for.
  if (GridWindow* w = core.grids.Find(kSystem)) w->HideEditor();
  WithinMemory(core, "Solve", [&] {
    switch (core.wb.systemMode) {
      case SystemMode::OneShot: SolveOneShot(core); return;
      case SystemMode::ByLUFactors: SolveByLUFactors(core); return;
      case SystemMode::Overdetermined: SolveOverdetermined(core); return;
      default: return;
    }
  });
}

void ResetSystem(Core& core) {
  Workbench& wb = core.wb;
  core.history.Forget(kSystem);
  ShowHistory(core);
  wb.setExists(kSystem, false);
  wb.setExists(kSolution, false);
  for (const ControlId name : kSystemControls) core.main[name].enabled = false;
  EnableCreationControls(core, wb.systemMode);
  core.grids.Destroy(kSystem);
  core.grids.Destroy(kSolution);
  wb.slot(kSystem).data = Matrix();
  wb.slot(kSolution).data = Matrix();
  core.main[Info(kSolution).rowsDisplay].text.clear();
  ShowFrame(core, kSolution, false);
  wb.workRows = 0;
  wb.workCols = 0;
  wb.solveFailed = 0;
}

void SetUpSystemFrame(Core& core) {
  Workbench& wb = core.wb;
  core.grids.Get(kSystem);  // created hidden when it does not exist yet
  ShapeSystemGrid(core);
  wb.setExists(kSystem, true);
  ControlSet& c = core.main;
  for (const ControlId name : kSystemControls) c[name].enabled = true;
  for (const ControlId name :
       {ctl::cmdCreateSystem, ctl::cmdRetrieveSystem, ctl::txtEquations, ctl::txtUnknowns}) {
    c[name].enabled = false;
  }
  // The boxes are the system's count displays: the equations, and the unknowns,
  // which by LU factors are as many as the equations. A typed "2.6" shows as the 3
  // it was taken for.
  const ResultSlot& s = wb.slot(kSystem);
  c[ctl::txtEquations].text = IntegerText(s.rows());
  c[ctl::txtUnknowns].text =
      IntegerText(wb.systemMode == SystemMode::ByLUFactors ? s.rows() : s.cols() - 1);
}

void SetUpSolutionFrame(Core& core) {
  core.grids.Get(kSolution);
  ShapeSolutionGrid(core);
  ShowFrame(core, kSolution, true);
  core.wb.setExists(kSolution, true);
}

}  // namespace mxb
