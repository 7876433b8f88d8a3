#pragma once

#include "core/checks/ChecksView.h"
#include "core/desktop/Desktop.h"
#include "core/grids/GridWindow.h"
#include "core/ResultsLog.h"
#include "core/View.h"
#include "core/Workbench.h"
#include "core/undo/History.h"

namespace mxb {

// The whole state of a running workbench: the numbers, everything the windows show,
// and the desktop through which it asks the person or the machine. Handlers and
// routines take it by reference and run to their end before the next event.
struct Core {
  explicit Core(Desktop& desktopServices);

  Desktop& desktop;
  Workbench wb;
  ControlSet main;        // the controls of the main window frmMXB
  WindowState mainWindow;
  GridWindows grids;      // frmA ... frmSystem
  ResultsLog results;     // frmResults
  ChecksView checks;      // the Checks window beside the results
  History history;        // undo and redo of A, B, the special matrix and the system
};

}  // namespace mxb
