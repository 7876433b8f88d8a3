#include "core/tasks/QRFactors.h"

#include <optional>
#include <utility>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/QRFactors.h"

namespace mxb {

void ComputeQRFactors(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  const Matrix& a = wb.A();
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();

  std::optional<QRFactorsResult> r =
      RunWatched(core, caption, [&] { return QRFactors(a); });
  if (!r) return;

  wb.workRows = m;
  wb.workCols = n;
  if (!r->factored) {
    // The counts of the attempt are shown, but the frames, windows and numbers of an
    // earlier run stay as they were; only the flag says the factors are gone.
    core.main[Info(FrameId::Q).rowsDisplay].text = IntegerText(m);
    core.main[Info(FrameId::Q).colsDisplay].text = IntegerText(n);
    core.main[Info(FrameId::R).rowsDisplay].text = IntegerText(n);
    core.main[Info(FrameId::R).colsDisplay].text = IntegerText(n);
    wb.setExists(FrameId::Q, false);
    ShowOkMessage(core.desktop, "CAN'T FACTOR.", MessageIcon::None);
    return;
  }
  PublishItem items[] = {{FrameId::Q, std::move(r->Q)}, {FrameId::R, std::move(r->R)}};
  PublishMatrices(core, items);
  wb.setExists(FrameId::Q, true);
}

void SetUpQFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::Q); }
void SetUpRFactorFrame(Core& core) { SetUpResultFrame(core, FrameId::R); }

void ResetQR(Core& core) {
  ClearSlot(core, FrameId::Q);
  ClearSlot(core, FrameId::R);
  core.wb.workRows = 0;
  core.wb.workCols = 0;
}

}  // namespace mxb
