#include "ui/ResultsWindow.h"

namespace mxb {

ResultsWindow::ResultsWindow(Core& core, std::function<void()> syncAll)
    : core_(core), syncAll_(std::move(syncAll)) {}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::Sync() {}

QWidget* ResultsWindow::window() const { return nullptr; }

}  // namespace mxb
