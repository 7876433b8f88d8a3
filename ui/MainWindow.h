#pragma once

#include <QMainWindow>

#include "core/Core.h"

namespace mxb {

// frmMXB, the main window.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Core& core, QWidget* parent = nullptr);

  // Brings every widget in line with core's state.
  void Sync();

 private:
  Core& core_;
};

}  // namespace mxb
