#include "core/tasks/Basic.h"

#include <cfenv>
#include <optional>
#include <utility>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "numeric/Basic.h"

namespace mxb {

namespace {

// Publishes the matrix task t computes into slot f; a fault publishes nothing.
template <class F>
void PublishTask(Core& core, TaskId t, FrameId f, F&& arithmetic) {
  std::optional<Matrix> r = RunWatched(core, t, std::forward<F>(arithmetic));
  if (r) PublishMatrix(core, f, std::move(*r));
}

// The number a scalar task reads from its box. A text beyond the 64-bit range would
// make every entry infinite, so it is reported as the overflow it is and the task
// stops before anything changes.
std::optional<double> ScalarSetting(Core& core, TaskId t, const char* box) {
  const std::optional<double> value = LeadingNumber(core.main[box].text);
  if (!value) ReportArithmeticFault(core, TaskCaption(t), FE_OVERFLOW);
  return value;
}

// A changed in place: its numbers and its grid, and nothing else. Its window is not
// shown; the panel is in the state it had, so the frame set-up changes nothing there.
void ReplaceA(Core& core, Matrix m) {
  PublishMatrix(core, FrameId::A, std::move(m), PublishOptions{.showWindow = false});
}

}  // namespace

void ComputeSum(Core& core) {
  Workbench& wb = core.wb;
  PublishTask(core, Task::Sum, FrameId::Sum, [&] { return Sum(wb.A(), wb.B()); });
}

void ComputeDifference(Core& core) {
  Workbench& wb = core.wb;
  PublishTask(core, Task::Difference, FrameId::Difference,
              [&] { return Difference(wb.A(), wb.B()); });
}

void ComputeProduct(Core& core) {
  Workbench& wb = core.wb;
  PublishTask(core, Task::Product, FrameId::Product, [&] { return Product(wb.A(), wb.B()); });
}

void ComputeTrace(Core& core) {
  Workbench& wb = core.wb;
  const std::optional<double> trace = RunWatched(core, Task::Trace, [&] { return Trace(wb.A()); });
  if (!trace) return;
  wb.trace.value = *trace;
  core.main["lblTraceOfA"].text = FormatLabelNumber(*trace);
  wb.trace.exists = true;
}

void ComputeTranspose(Core& core) {
  Workbench& wb = core.wb;
  // A's counts are those its boxes show, kept in the matrix itself.
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().cols();
  PublishTask(core, Task::Transpose, FrameId::Transpose, [&] { return Transpose(wb.A()); });
}

void MultiplyAByScalar(Core& core) {
  Workbench& wb = core.wb;
  const std::optional<double> c = ScalarSetting(core, Task::MultiplyByScalar, "txtScalar");
  if (!c) return;
  std::optional<Matrix> r =
      RunWatched(core, Task::MultiplyByScalar, [&] { return MultiplyByScalar(wb.A(), *c); });
  if (!r) return;
  wb.scalarFactor = *c;
  RecordSlots(core, "Multiply A by scalar", {FrameId::A}, [&] { ReplaceA(core, std::move(*r)); });
}

void ShiftAByScalar(Core& core) {
  Workbench& wb = core.wb;
  const std::optional<double> s = ScalarSetting(core, Task::ShiftByScalar, "txtShift");
  if (!s) return;
  std::optional<Matrix> r =
      RunWatched(core, Task::ShiftByScalar, [&] { return ShiftDiagonal(wb.A(), *s); });
  if (!r) return;
  wb.scalarShift = *s;
  RecordSlots(core, "Shift A by scalar", {FrameId::A}, [&] { ReplaceA(core, std::move(*r)); });
}

void TestSymmetry(Core& core) {
  Workbench& wb = core.wb;
  // Comparisons only: no arithmetic to watch.
  wb.symmetric = IsSymmetric(wb.A());
  wb.symmetry.text = wb.symmetric ? "Yes" : "No";
  core.main["lblSymmetry"].text = wb.symmetry.text;
  wb.symmetry.exists = true;
}

}  // namespace mxb
