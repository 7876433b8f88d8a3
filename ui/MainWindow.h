#pragma once

#include <QMainWindow>
#include <functional>

#include "core/Core.h"

namespace mxb {

// frmMXB, the main window.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // syncAll brings every window of the program in line with core; the main window
  // calls it after each event it hands to core.
  MainWindow(Core& core, std::function<void()> syncAll, QWidget* parent = nullptr);

  // Brings every widget of the main window in line with core's state.
  void Sync();

 private:
  Core& core_;
  std::function<void()> syncAll_;
};

}  // namespace mxb
