#include "ui/MainWindow.h"

namespace mxb {

MainWindow::MainWindow(Core& core, QWidget* parent) : QMainWindow(parent), core_(core) {
  setObjectName(QStringLiteral("frmMXB"));
  setWindowTitle(QStringLiteral("Matrivo"));
  resize(800, 480);
}

void MainWindow::Sync() {}

}  // namespace mxb
