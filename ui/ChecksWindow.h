#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Core.h"

namespace mxb {

// The Checks window, shown and filled as core's ChecksView says: the checks of every
// result on the workbench in one read-only text, with "Copy" and "Print checks". The
// Qt window is created by the first Sync after core first shows it.
class ChecksWindow {
 public:
  ChecksWindow(Core& core, std::function<void()> syncAll);
  // "Steps of LU...": what the window's link to the steps of the LU factors opens,
  // set by the screen, which owns the Steps window's owner.
  std::function<void()> openLUSteps;
  ~ChecksWindow();

  void Sync();
  // The window, or nullptr until core first shows it.
  QWidget* window() const;

 private:
  struct Widgets;

  Core& core_;
  std::function<void()> syncAll_;
  std::unique_ptr<Widgets> widgets_;
  std::uint64_t shownCount_ = 0;
  bool placed_ = false;
  std::uint64_t revision_ = ~std::uint64_t{0};
};

// "Print checks": the text of the Checks window as a listing, on the default printer
// or, without one, into a PDF file the person names.
void PrintChecks(Core& core);

}  // namespace mxb
