/*
 * Computes the determinant of A under RunWatched and keeps the workbench value, its exists flag
 * and the label in step.
 */
#include "core/tasks/Determinant.h"

#include "core/NumberText.h"
#include "core/TaskRun.h"
#include "numeric/Determinant.h"

namespace mxb {

void ComputeDeterminant(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const std::optional<DeterminantResult> r =
      RunWatched(core, caption, [&] { return Determinant(wb.A()); });
  if (!r) return;

  // Reached only with a result, so a failed run leaves the earlier determinant and its label
  // standing.
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().rows();
  wb.rowExchanges = r->rowExchanges;
  wb.determinant.value = r->value;
  core.main[ctl::lblDeterminantOfA].text = FormatLabelNumber(r->value);
  wb.determinant.exists = true;
}

void ResetDeterminant(Core& core) {
  Workbench& wb = core.wb;
  wb.rowExchanges = 0;
  wb.determinant.value = 0.0;
  core.main[ctl::lblDeterminantOfA].text.clear();
  wb.determinant.exists = false;
}

}  // namespace mxb
