#pragma once

#include <QPointer>
#include <QRect>
#include <optional>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Core.h"

namespace mxb {

class GridWindowForm;

// The Qt windows of the nineteen grids. Sync creates, destroys, shows and hides them
// as core's GridWindows say, and repaints the grids that changed.
class GridWindowSet {
 public:
  // syncAll brings every window of the program in line with core; the grid windows
  // call it after each event they hand to core.
  GridWindowSet(Core& core, std::function<void()> syncAll);
  ~GridWindowSet();
  GridWindowSet(const GridWindowSet&) = delete;
  GridWindowSet& operator=(const GridWindowSet&) = delete;

  void Sync();
  // The window of slot f, or nullptr while core has none.
  QWidget* window(FrameId f) const;
  GridWindowForm* form(FrameId f) const;

  // w0 for ComputeColumnWidths: the width column 0 of A's grid has by default, in
  // twips. Creates A's window, hidden, if it does not exist.
  std::int32_t ReadDefaultColumnWidth();
  // GridPixelsPerInch and GridRowPixels of the workbench, from A's grid in the same way.
  void ReadGridMetrics();

 private:
  void SyncOnce();
  // A window hands an event to core and then asks for this.
  void AfterEvent();
  void Discard(std::size_t i);

  Core& core_;
  std::function<void()> syncAll_;
  std::array<GridWindowForm*, kFrameCount> forms_{};
  // Windows whose core window is gone, deleted once their own events have ended.
  std::vector<QPointer<GridWindowForm>> discarded_;
  // Where the person put each slot's window, kept for the run across resets.
  std::array<std::optional<QRect>, kFrameCount> personFrames_{};
  bool syncing_ = false;
  bool again_ = false;
  bool closing_ = false;  // the windows are being deleted: no event asks for a sync
};

}  // namespace mxb
