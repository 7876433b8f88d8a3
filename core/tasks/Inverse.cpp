/*
 * Computes the inverse of A and publishes it in its slot, or reports that there is none.
 */
#include "core/tasks/Inverse.h"

#include <optional>
#include <utility>

#include "core/Publish.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/Inverse.h"

namespace mxb {

void ReportNotInvertible(Core& core) {
  ShowOkMessage(core.desktop, "MATRIX IS NOT INVERTIBLE.", MessageIcon::None);
}

void ComputeInverse(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  std::optional<InverseResult> r = RunWatched(core, caption, [&] { return Inverse(wb.A()); });
  if (!r) return;
  // An empty r means the run gave no result; an r without an inverse is a completed run, answered
  // with the message before any workbench field changes.
  if (!r->inverse) {
    ReportNotInvertible(core);
    return;
  }
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().rows();
  PublishMatrix(core, FrameId::Inverse, std::move(*r->inverse));
}

void SetUpInverseFrame(Core& core) { SetUpResultFrame(core, FrameId::Inverse); }

void ResetInverse(Core& core) { ClearSlot(core, FrameId::Inverse); }

}  // namespace mxb
