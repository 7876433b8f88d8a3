/*
 * Owns the grid windows, one optional entry per frame: Get creates a missing one, while Find
 * returns null for it.
 */
#include "core/GridWindow.h"

namespace mxb {

GridWindow& GridWindows::Get(FrameId f) {
  auto& w = windows_[static_cast<std::size_t>(Index(f))];
  // The counter only goes up, so a recreated window gets a different number from its predecessor.
  if (!w) w = std::make_unique<GridWindow>(f, nextInstance_++);
  return *w;
}

GridWindow* GridWindows::Find(FrameId f) { return windows_[static_cast<std::size_t>(Index(f))].get(); }

const GridWindow* GridWindows::Find(FrameId f) const {
  return windows_[static_cast<std::size_t>(Index(f))].get();
}

void GridWindows::Destroy(FrameId f) { windows_[static_cast<std::size_t>(Index(f))].reset(); }

void GridWindows::Show(FrameId f) { Get(f).window.Show(); }

}  // namespace mxb
