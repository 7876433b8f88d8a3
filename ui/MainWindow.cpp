#include "ui/MainWindow.h"

namespace mxb {

MainWindow::MainWindow(Core& core, std::function<void()> syncAll, QWidget* parent)
    : QMainWindow(parent), core_(core), syncAll_(std::move(syncAll)) {
  setObjectName(QStringLiteral("frmMXB"));
  setWindowTitle(QStringLiteral("Matrivo"));
  resize(800, 480);
}

void MainWindow::Sync() {}

}  // namespace mxb
