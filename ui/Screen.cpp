#include "ui/Screen.h"

#include "core/mainwindow/ControlIds.h"
#include "core/steps/StepsView.h"
#include "ui/StepsWindow.h"

namespace mxb {

Screen::Screen(Core& core, QtDesktop& desktop) : core_(core), desktop_(desktop) {
  auto syncAll = [this] { Sync(); };
  main_ = std::make_unique<MainWindow>(core, syncAll);
  grids_ = std::make_unique<GridWindowSet>(core, syncAll);
  results_ = std::make_unique<ResultsWindow>(core, syncAll);
  checks_ = std::make_unique<ChecksWindow>(core, syncAll);
  checks_->openLUSteps = [this, syncAll] {
    StepsWindow::Opener(main_.get(), syncAll)(core_);
    // The LU task the workbench's pivoting option names.
    const StepsTask lu = core_.main[ctl::OptPivot(0)].checked ? StepsTask::LUPivoting : StepsTask::LUNoPivoting;
    const auto tasks = StepsTasks();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      if (tasks[i].task == lu) lstStepsTasks_Click(core_, StepsWindow::Of(main_.get())->view(), static_cast<int>(i));
    }
    Sync();
    StepsWindow::SyncIn(main_.get());
  };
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
