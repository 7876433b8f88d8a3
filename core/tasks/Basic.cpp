#include "core/tasks/Basic.h"

#include <cfenv>
#include <optional>
#include <utility>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/Basic.h"

namespace mxb {

namespace {

// Publishes the matrix the task computes into slot f; a fault publishes nothing.
template <class F>
void PublishTask(Core& core, std::string_view caption, FrameId f, F&& arithmetic) {
  std::optional<Matrix> r = RunWatched(core, caption, std::forward<F>(arithmetic));
  if (r) PublishMatrix(core, f, std::move(*r));
}

// The number a scalar task reads from its box. A text beyond the 64-bit range would
// make every entry infinite, so it is reported as the overflow it is and the task
// stops before anything changes.
std::optional<double> ScalarSetting(Core& core, std::string_view caption, ControlId box) {
  const std::optional<double> value = LeadingNumber(core.main[box].text);
  if (!value) ReportArithmeticFault(core, caption, FE_OVERFLOW);
  return value;
}

// A changed in place: its numbers and its grid, and nothing else. Its window is not
// shown; the panel is in the state it had, so the frame set-up changes nothing there.
void ReplaceA(Core& core, Matrix m) {
  PublishMatrix(core, FrameId::A, std::move(m), PublishOptions{.showWindow = false});
}

}  // namespace

void ComputeSum(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  PublishTask(core, caption, FrameId::Sum, [&] { return Sum(wb.A(), wb.B()); });
}

void ComputeDifference(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  PublishTask(core, caption, FrameId::Difference,
              [&] { return Difference(wb.A(), wb.B()); });
}

void ComputeProduct(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  PublishTask(core, caption, FrameId::Product, [&] { return Product(wb.A(), wb.B()); });
}

void ComputeTrace(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const std::optional<double> trace = RunWatched(core, caption, [&] { return Trace(wb.A()); });
  if (!trace) return;
  wb.trace.value = *trace;
  core.main[ctl::lblTraceOfA].text = FormatLabelNumber(*trace);
  wb.trace.exists = true;
}

void ComputeTranspose(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  // A's counts are those its boxes show, kept in the matrix itself.
  wb.workRows = wb.A().rows();
  wb.workCols = wb.A().cols();
  PublishTask(core, caption, FrameId::Transpose, [&] { return Transpose(wb.A()); });
}

void MultiplyAByScalar(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const std::optional<double> c = ScalarSetting(core, caption, ctl::txtScalar);
  if (!c) return;
  std::optional<Matrix> r =
      RunWatched(core, caption, [&] { return MultiplyByScalar(wb.A(), *c); });
  if (!r) return;
  wb.scalarFactor = *c;
  RecordSlots(core, "Multiply A by scalar", {FrameId::A}, [&] { ReplaceA(core, std::move(*r)); });
}

void ShiftAByScalar(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const std::optional<double> s = ScalarSetting(core, caption, ctl::txtShift);
  if (!s) return;
  std::optional<Matrix> r =
      RunWatched(core, caption, [&] { return ShiftDiagonal(wb.A(), *s); });
  if (!r) return;
  wb.scalarShift = *s;
  RecordSlots(core, "Shift A by scalar", {FrameId::A}, [&] { ReplaceA(core, std::move(*r)); });
}

void TestSymmetry(Core& core, std::string_view /*caption: comparisons raise no fault to name*/) {
  Workbench& wb = core.wb;
  // Comparisons only: no arithmetic to watch.
  wb.symmetric = IsSymmetric(wb.A());
  wb.symmetry.text = wb.symmetric ? "Yes" : "No";
  core.main[ctl::lblSymmetry].text = wb.symmetry.text;
  wb.symmetry.exists = true;
}

void SetUpSumFrame(Core& core) { SetUpResultFrame(core, FrameId::Sum); }
void SetUpDifferenceFrame(Core& core) { SetUpResultFrame(core, FrameId::Difference); }
void SetUpProductFrame(Core& core) { SetUpResultFrame(core, FrameId::Product); }
void SetUpTransposeFrame(Core& core) { SetUpResultFrame(core, FrameId::Transpose); }

void ResetSum(Core& core) { ClearSlot(core, FrameId::Sum); }
void ResetDifference(Core& core) { ClearSlot(core, FrameId::Difference); }
void ResetProduct(Core& core) { ClearSlot(core, FrameId::Product); }

void ResetTrace(Core& core) {
  core.wb.trace = ScalarResult{};
  core.main[ctl::lblTraceOfA].text.clear();
}

void ResetSymmetry(Core& core) {
  core.wb.symmetry = TextResult{};
  core.wb.symmetric = false;
  core.main[ctl::lblSymmetry].text.clear();
}

void ResetTranspose(Core& core) {
  ClearSlot(core, FrameId::Transpose);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
}

}  // namespace mxb
