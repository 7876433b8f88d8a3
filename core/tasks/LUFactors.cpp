#include "core/tasks/LUFactors.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/grids/Populate.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/LUFactors.h"

namespace mxb {

namespace {

struct Factors {
  LUFactorsResult lu;
  Matrix P;  // only when rows were exchanged
};

// The first square factorization becomes the saved factors; from then on they belong
// to no slot, and only a retrieved LU-factor file replaces them.
void SaveFactors(Core& core, Matrix l, Matrix u, Matrix map) {
  Workbench& wb = core.wb;
  const std::int32_t n = map.rows();
  wb.savedLU = true;
  core.main[ctl::cmdSaveLU].enabled = true;
  wb.savedL = std::move(l);
  wb.savedU = std::move(u);
  wb.savedMap = std::move(map);
  if (core.main[ctl::OptSystem(1)].checked) {
    // The system to solve by these factors has their order.
    const std::string count = IntegerText(n);
    core.main[ctl::txtEquations].text = count;
    core.main[ctl::txtUnknowns].text = count;
    core.main[ctl::cmdCreateSystem].enabled = true;
    core.main[ctl::cmdRetrieveSystem].enabled = true;
  }
}

}  // namespace

void ComputeLUFactors(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const Matrix& a = wb.A();
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  wb.pivotingAllowed = core.main[ctl::OptPivot(0)].checked;
  const bool pivoting = wb.pivotingAllowed;

  std::optional<Factors> r = RunWatched(core, caption, [&] {
    Factors f{LUFactors(a, pivoting), {}};
    if (f.lu.factored && f.lu.rowExchanges > 0) f.P = PermutationMatrix(f.lu.map);
    return f;
  });
  if (!r) return;

  if (!r->lu.factored) {
    // U's counts show what was attempted, but the frames and windows of an earlier run
    // stay, and so do its numbers: they are what those windows show. Only the flag says
    // the factors are gone.
    core.main[Info(FrameId::U).rowsDisplay].text = IntegerText(m);
    core.main[Info(FrameId::U).colsDisplay].text = IntegerText(n);
    wb.rowExchanges = 0;
    wb.setExists(FrameId::L, false);
    ShowOkMessage(core.desktop, "CAN'T FACTOR WITHOUT PIVOTING.", MessageIcon::None);
    return;
  }

  // The copies to save are made before anything is published, so that running out of
  // memory for them changes nothing.
  const bool saving = m == n && !wb.savedLU;
  Matrix savedL = saving ? r->lu.L : Matrix();
  Matrix savedU = saving ? r->lu.U : Matrix();
  Matrix savedMap = saving ? r->lu.map : Matrix();

  // Without an exchange the permutation and map frames keep an earlier run's results,
  // numbers and windows alike. The permutation window waits for its Show button.
  const bool exchanged = r->lu.rowExchanges > 0;
  PublishItem items[] = {
      {FrameId::L, std::move(r->lu.L)},
      {FrameId::U, std::move(r->lu.U)},
      {FrameId::Permutation, std::move(r->P), {.showWindow = false}},
      {FrameId::Exchanges, std::move(r->lu.map)},
  };
  PublishMatrices(core, std::span(items, exchanged ? 4 : 2));
  wb.rowExchanges = r->lu.rowExchanges;
  wb.setExists(FrameId::L, true);

  if (saving) SaveFactors(core, std::move(savedL), std::move(savedU), std::move(savedMap));
}

void SetUpLFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::L); }
void SetUpUFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::U); }
void SetUpPermutationFrame(Core& core) { SetUpResultFrame(core, FrameId::Permutation); }

void SetUpExchangeMapFrame(Core& core) {
  const FrameId f = FrameId::Exchanges;
  core.wb.setExists(f, true);
  core.grids.Get(f);
  ShapeSlotGrid(core, f);  // one column, no header cells
  ShowFrame(core, f, true);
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
  core.main[ctl::cmdSaveLU].enabled = false;
  wb.savedL = Matrix();
  wb.savedU = Matrix();
  wb.savedMap = Matrix();
  if (core.main[ctl::OptSystem(1)].checked) {
    // Without saved factors there is nothing to solve by: the panel of that mode
    // goes back to its start and cannot create a system.
    core.main[ctl::txtEquations].text = std::string(kStartCount);
    core.main[ctl::txtUnknowns].text = std::string(kStartCount);
    core.main[ctl::cmdCreateSystem].enabled = false;
    core.main[ctl::cmdRetrieveSystem].enabled = false;
  }
}

}  // namespace mxb
