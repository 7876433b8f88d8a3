#pragma once

#include "core/Core.h"

namespace mxb {

// A copy of everything a handler may change: the numbers, the controls, the grid
// windows and the Results log. A handler that applies much at once (opening a
// project) takes one first; if memory runs out halfway, putting it back leaves the
// workbench exactly as it was. Taking it allocates, so it is taken before anything
// changes; putting it back allocates nothing.
class CoreSnapshot {
 public:
  explicit CoreSnapshot(const Core& core);
  void RestoreInto(Core& core) noexcept;

 private:
  Workbench wb_;
  ControlSet main_;
  WindowState mainWindow_;
  GridWindows grids_;
  ResultsLog results_;
};

}  // namespace mxb
