#include "core/tasks/Adjoint.h"

#include <optional>
#include <utility>

#include "core/Publish.h"
#include "core/TaskRun.h"
#include "core/tasks/Inverse.h"
#include "numeric/Adjoint.h"

namespace mxb {

void ComputeAdjointByCofactors(Core& core) {
  Workbench& wb = core.wb;
  std::optional<Matrix> r =
      RunWatched(core, Task::Adjoint, [&] { return AdjointByCofactors(wb.A()); });
  if (!r) return;
  // The work matrix held one minor at a time.
  wb.workRows = wb.A().rows() - 1;
  wb.workCols = wb.A().rows() - 1;
  PublishMatrix(core, FrameId::Adjoint, std::move(*r));
}

void ComputeAdjointByInverse(Core& core) {
  Workbench& wb = core.wb;
  std::optional<AdjointByInverseResult> r =
      RunWatched(core, Task::AdjointByInverse, [&] { return AdjointByInverse(wb.A()); });
  if (!r) return;
  if (!r->adjoint) {
    ReportNotInvertible(core);
    return;
  }
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().rows();
  wb.rowExchanges = r->rowExchanges;
  PublishMatrix(core, FrameId::Adjoint, std::move(*r->adjoint));
}

}  // namespace mxb
