/*
 * Builds a matrix of a chosen kind from the form's boxes and publishes it in the Created slot.
 * CreateSpecialMatrix checks the counts, gathers the settings and computes the matrix, and
 * replaces the history and the slot only once a result exists. The click and change handlers work
 * earlier, on the boxes alone: they copy the row text into the column box while the matrix must be
 * square, and the count check later reads that copy like typed text.
 */
#include "core/tasks/CreatedMatrix.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/mainwindow/MainWindowEvents.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/CreatedMatrix.h"

namespace mxb {

namespace {

// The option buttons are indexed by the numeric value of SpecialKind, so this is also the identity
// button's index.
constexpr int kIdentity = static_cast<int>(SpecialKind::Identity);

// The buttons of the created matrix's frame: Print, Show, Save and both copies.
void EnableCreatedButtons(Core& core, bool enabled) {
  const FrameId f = FrameId::Created;
  EnableFrameButtons(core, f, enabled);
  core.main[ctl::cmdIntoA(Index(f))].enabled = enabled;
  core.main[ctl::cmdIntoB(Index(f))].enabled = enabled;
}

void Refuse(Core& core, const std::string& text) {
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

// The counts of the frame's boxes, or nullopt after saying which one is unusable.
std::optional<std::pair<std::int32_t, std::int32_t>> CreatedCounts(Core& core) {
  const std::string limit = IntegerText(Matrix::kMaxEntries);
  const std::optional<std::int64_t> rows = TypedCount(core.main[ctl::txtRowsCreated].text);
  if (!rows) {
    Refuse(core, "Please type the number of rows of the special matrix, from 1 to " + limit + ".");
    return std::nullopt;
  }
  const std::optional<std::int64_t> cols = TypedCount(core.main[ctl::txtColsCreated].text);
  if (!cols) {
    Refuse(core,
           "Please type the number of columns of the special matrix, from 1 to " + limit + ".");
    return std::nullopt;
  }
  // Tested on the 64-bit counts, before they are narrowed: two counts that are usable singly can
  // still be too large together.
  if (!Matrix::CanHold(*rows, *cols)) {
    Refuse(core, "The special matrix cannot have " + IntegerText(*rows) + " rows and " +
                     IntegerText(*cols) + " columns: at most " + limit + " entries are allowed.");
    return std::nullopt;
  }
  return std::pair{static_cast<std::int32_t>(*rows), static_cast<std::int32_t>(*cols)};
}

void FollowRows(Core& core) {
  core.main[ctl::txtColsCreated].text = core.main[ctl::txtRowsCreated].text;
}

}  // namespace

void CreateSpecialMatrix(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const auto counts = CreatedCounts(core);
  if (!counts) return;

  SpecialMatrixSettings s;
  s.rows = counts->first;
  s.cols = counts->second;
  const int option = SelectedOption(core.main, ctl::OptCreate);
  // An index outside 0 to 3 falls back to Zeroes: -1 gives Zeroes, while 3 is cast to its own
  // kind.
  s.kind = option >= 0 && option <= 3 ? static_cast<SpecialKind>(option) : SpecialKind::Zeroes;
  s.symmetric = core.main[ctl::chkSymmetric].checked;
  s.integers = core.main[ctl::chkIntegers].checked;

  std::uint32_t seed = 0;
  // The bounds are read for this kind only, so text left in their boxes cannot stop another kind.
  if (s.kind == SpecialKind::Random) {
    const std::optional<double> low = LeadingNumber(core.main[ctl::txtRandLow].text);
    const std::optional<double> high = LeadingNumber(core.main[ctl::txtRandHigh].text);
    if (!low || !high) {
      // A bound beyond the 64-bit range would give infinite entries.
      ReportArithmeticFault(core, caption, FE_OVERFLOW);
      return;
    }
    s.low = *low;
    s.high = *high;
    // A new sequence each run.
    seed = core.desktop.ClockSeed();
  }

  std::optional<Matrix> m = RunWatched(core, caption, [&] {
    UniformRandom random(seed);
    return SpecialMatrix(s, random);
  });
  if (!m) return;

  // A new special matrix starts its own history.
  core.history.Forget(FrameId::Created);
  ShowHistory(core);
  PublishMatrix(core, FrameId::Created, std::move(*m));
  // Recorded after publishing, so a failed run keeps the earlier bounds; the other kinds leave
  // them alone too.
  if (s.kind == SpecialKind::Random) {
    wb.randLow = s.low;
    wb.randHigh = s.high;
    wb.randDifference = RandomRange(s);
  }
  // The window is drawn now, before the handler returns.
  core.desktop.ProcessPendingEvents();
}

// Leaving Identity frees the column box only if Symmetric does not hold it as well: with Symmetric
// checked, going from Identity to Zeroes leaves the box disabled.
void OptCreate_Click(Core& core, int index) {
  Control& cols = core.main[ctl::txtColsCreated];
  if (index == kIdentity) {
    FollowRows(core);
    cols.enabled = false;
  } else if (!core.main[ctl::chkSymmetric].checked) {
    cols.enabled = true;
  }
}

void chkSymmetric_Click(Core& core) {
  Control& cols = core.main[ctl::txtColsCreated];
  if (core.main[ctl::chkSymmetric].checked) {
    FollowRows(core);
    cols.enabled = false;
  } else if (!core.main[ctl::OptCreate(kIdentity)].checked) {
    cols.enabled = true;
  }
}

// With Identity selected, typing 3 as the row count makes the column text 3 too. If both
// conditions hold, the second copy changes nothing.
void txtRowsCreated_Change(Core& core) {
  if (core.main[ctl::OptCreate(kIdentity)].checked) FollowRows(core);
  if (core.main[ctl::chkSymmetric].checked) FollowRows(core);
}

void SetUpCreatedFrame(Core& core) {
  const FrameId f = FrameId::Created;
  ShapeMatrixGrid(core, f);
  core.wb.setExists(f, true);
  EnableCreatedButtons(core, true);
}

// Disables the buttons but does not hide the frame. The history is shown again after the slot's
// entries are forgotten, so the display matches.
void ResetCreated(Core& core) {
  const FrameId f = FrameId::Created;
  core.history.Forget(f);
  ShowHistory(core);
  core.wb.slot(f).data = Matrix();
  core.wb.setExists(f, false);
  EnableCreatedButtons(core, false);
  core.grids.Destroy(f);
}

}  // namespace mxb
