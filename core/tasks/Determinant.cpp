#include "core/tasks/Determinant.h"

#include "core/NumberText.h"
#include "core/TaskRun.h"
#include "numeric/Determinant.h"

namespace mxb {

void ComputeDeterminant(Core& core) {
  Workbench& wb = core.wb;
  const std::optional<DeterminantResult> r =
      RunWatched(core, Task::Determinant, [&] { return Determinant(wb.A()); });
  if (!r) return;

  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().rows();
  wb.rowExchanges = r->rowExchanges;
  wb.determinant.value = r->value;
  core.main["lblDeterminantOfA"].text = FormatLabelNumber(r->value);
  wb.determinant.exists = true;
}

void ResetDeterminant(Core& core) {
  Workbench& wb = core.wb;
  wb.rowExchanges = 0;
  wb.determinant.value = 0.0;
  core.main["lblDeterminantOfA"].text.clear();
  wb.determinant.exists = false;
}

}  // namespace mxb
