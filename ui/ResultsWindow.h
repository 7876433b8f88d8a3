#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Core.h"

namespace mxb {

// frmResults, shown and filled as core's ResultsLog says. The Qt window is created
// by the first Sync after core created the window, and lives until this object goes.
class ResultsWindow {
 public:
  ResultsWindow(Core& core, std::function<void()> syncAll);
  ~ResultsWindow();

  // Creates the window on first need, brings the list in line with the log (an
  // append costs only the new lines), shows the window on every new show of core's
  // (restored from minimised and in front) and hides it when core hides it.
  void Sync();
  // The window, or nullptr until core first shows it.
  QWidget* window() const;

 private:
  struct Widgets;

  Core& core_;
  std::function<void()> syncAll_;
  std::unique_ptr<Widgets> widgets_;
  std::uint64_t shownCount_ = 0;
};

}  // namespace mxb
