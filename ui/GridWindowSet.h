#pragma once

#include <QWidget>
#include <functional>

#include "core/Core.h"

namespace mxb {

// The Qt windows of the nineteen grids. Sync creates, destroys, shows and hides them
// as core's GridWindows say, and repaints the grids that changed.
class GridWindowSet {
 public:
  // syncAll brings every window of the program in line with core; the grid windows
  // call it after each event they hand to core.
  GridWindowSet(Core& core, std::function<void()> syncAll);
  ~GridWindowSet();

  void Sync();
  // The window of slot f, or nullptr while core has none.
  QWidget* window(FrameId f) const;

 private:
  Core& core_;
  std::function<void()> syncAll_;
};

}  // namespace mxb
