#pragma once

#include <QWidget>
#include <functional>

#include "core/Core.h"

namespace mxb {

// frmResults, shown and filled as core's ResultsLog says.
class ResultsWindow {
 public:
  ResultsWindow(Core& core, std::function<void()> syncAll);
  ~ResultsWindow();

  void Sync();
  QWidget* window() const;

 private:
  Core& core_;
  std::function<void()> syncAll_;
};

}  // namespace mxb
