#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/Grid.h"
#include "core/Ids.h"
#include "core/View.h"

namespace mxb {

// One matrix grid window (frmA ... frmSystem) as core sees it.
struct GridWindow {
  GridWindow(FrameId f, std::uint64_t instanceNumber) : frame(f), instance(instanceNumber) {}

  FrameId frame;
  // Distinguishes a window from the one that replaces it after a reset destroyed it.
  std::uint64_t instance;
  WindowState window;
  GridState grid;
  bool editorVisible = false;

  void HideEditor() { editorVisible = false; }
};

// The nineteen grid windows: each is created on first use, hidden, and lives until
// its slot's reset destroys it.
class GridWindows {
 public:
  GridWindow& Get(FrameId f);
  GridWindow* Find(FrameId f);
  const GridWindow* Find(FrameId f) const;
  void Destroy(FrameId f);
  // Creates the window if needed and shows it (a minimised window is restored).
  void Show(FrameId f);

 private:
  std::array<std::unique_ptr<GridWindow>, kFrameCount> windows_;
  std::uint64_t nextInstance_ = 1;
};

}  // namespace mxb
