/*
 * Computes the adjoint of A by cofactors or by way of the inverse, and publishes either result
 * into the same Adjoint slot. The workbench is updated only after the arithmetic has delivered a
 * matrix.
 */
#include "core/tasks/Adjoint.h"

#include <optional>
#include <utility>

#include "core/Publish.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "core/tasks/Inverse.h"
#include "numeric/Adjoint.h"

namespace mxb {

void ComputeAdjointByCofactors(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  std::optional<Matrix> r =
      RunWatched(core, caption, [&] { return AdjointByCofactors(wb.A()); });
  if (!r) return;
  // The work matrix held one minor at a time.
  wb.workRows = wb.A().rows() - 1;
  // Deleting one row and one column from a 4 by 4 matrix leaves a 3 by 3 minor.
  wb.workCols = wb.A().rows() - 1;
  PublishMatrix(core, FrameId::Adjoint, std::move(*r));
}

void ComputeAdjointByInverse(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  std::optional<AdjointByInverseResult> r =
      RunWatched(core, caption, [&] { return AdjointByInverse(wb.A()); });
  if (!r) return;
  // The arithmetic finished but found no inverse; returning here keeps the work counts and
  // rowExchanges unchanged.
  if (!r->adjoint) {
    ReportNotInvertible(core);
    return;
  }
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().rows();
  wb.rowExchanges = r->rowExchanges;
  PublishMatrix(core, FrameId::Adjoint, std::move(*r->adjoint));
}

void SetUpAdjointFrame(Core& core) { SetUpResultFrame(core, FrameId::Adjoint); }

void ResetAdjoint(Core& core) {
  ClearSlot(core, FrameId::Adjoint);
  core.wb.workRows = 0;
}

}  // namespace mxb
