#include "ui/Screen.h"

namespace mxb {

Screen::Screen(Core& core, QtDesktop& desktop) : core_(core), desktop_(desktop) {
  auto syncAll = [this] { Sync(); };
  main_ = std::make_unique<MainWindow>(core, syncAll);
  grids_ = std::make_unique<GridWindowSet>(core, syncAll);
  results_ = std::make_unique<ResultsWindow>(core, syncAll);
  checks_ = std::make_unique<ChecksWindow>(core, syncAll);
  desktop_.setMainWindow(main_.get());
  desktop_.setBeforeModal(syncAll);
}

Screen::~Screen() {
  desktop_.setBeforeModal({});
  desktop_.setMainWindow(nullptr);
  // Child windows go before the main window.
  checks_.reset();
  results_.reset();
  grids_.reset();
  main_.reset();
}

void Screen::Sync() {
  // A sync may show a window, whose events may ask for another sync: one is enough.
  if (syncing_) return;
  syncing_ = true;
  main_->Sync();
  grids_->Sync();
  results_->Sync();
  checks_->Sync();
  syncing_ = false;
}

}  // namespace mxb
