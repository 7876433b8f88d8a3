#pragma once

#include <memory>

#include "core/Core.h"
#include "ui/ChecksWindow.h"
#include "ui/GridWindowSet.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/ResultsWindow.h"

namespace mxb {

// Every window of the program. After each event handler, and before anything modal
// appears, Sync brings all of them in line with core: core owns the state, the
// widgets only show it.
class Screen {
 public:
  Screen(Core& core, QtDesktop& desktop);
  ~Screen();

  void Sync();

  MainWindow& mainWindow() { return *main_; }
  GridWindowSet& gridWindows() { return *grids_; }
  ResultsWindow& resultsWindow() { return *results_; }
  ChecksWindow& checksWindow() { return *checks_; }

 private:
  Core& core_;
  QtDesktop& desktop_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<GridWindowSet> grids_;
  std::unique_ptr<ResultsWindow> results_;
  std::unique_ptr<ChecksWindow> checks_;
  bool syncing_ = false;
};

}  // namespace mxb
