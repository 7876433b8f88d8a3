#pragma once

#include "core/Core.h"

namespace mxb {

// A handler that replaces a grid's matrix builds the new grid before it changes
// anything else, so that running out of memory leaves the workbench as it was.
//
// GridRebuild lays out slot f's grid anew for the numbers the slot holds now (and
// fills it, unless told not to) in place of the window's grid, keeping the former grid
// aside. Keep() makes the new grid final; without it the former grid comes back when
// the GridRebuild goes (a later step threw), and a window created for the rebuild
// goes again. The constructor itself throws with everything as it was. Several
// rebuilds nest: the ones kept so far come back in reverse order.
class GridRebuild {
 public:
  enum class Content { Empty, Filled };

  GridRebuild(Core& core, FrameId f, Content content);
  ~GridRebuild();
  GridRebuild(const GridRebuild&) = delete;
  GridRebuild& operator=(const GridRebuild&) = delete;

  void Keep() noexcept { kept_ = true; }

 private:
  void PutBack() noexcept;

  Core& core_;
  FrameId frame_;
  bool existed_ = false;
  bool kept_ = false;
  GridState previous_;
};

}  // namespace mxb
