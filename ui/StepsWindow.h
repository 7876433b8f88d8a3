#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/Core.h"
#include "core/steps/StepsView.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace mxb {

// The Steps window: the task list, the list of steps, the machine track's matrix
// beside the exact track's after the chosen step (the pivot highlighted), what the
// tracks found, and the copy and print buttons. A window of the main window's own,
// made on first need; it renders its StepsView and hands every event to core.
class StepsWindow : public QWidget {
  Q_OBJECT
 public:
  StepsWindow(Core& core, std::function<void()> syncAll, QWidget* owner);

  // The handler of the "Steps..." buttons: makes the window of `owner` on first use
  // and shows it.
  static std::function<void(Core&)> Opener(QWidget* owner, std::function<void()> syncAll);
  static void SyncIn(QWidget* owner);
  static StepsWindow* Of(QWidget* owner);

  void Sync();
  StepsView& view() { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Run(const std::function<void()>& handler);

  Core& core_;
  std::function<void()> syncAll_;
  StepsView view_;
  std::uint64_t syncedRevision_ = ~std::uint64_t{0};
  std::uint64_t shownCount_ = 0;
  bool placed_ = false;
  bool syncing_ = false;

  QListWidget* tasks_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* firstSteps_ = nullptr;
  QLineEdit* every_ = nullptr;
  QLabel* summary_ = nullptr;
  QListWidget* steps_ = nullptr;
  QLabel* machineHeading_ = nullptr;
  QLabel* exactHeading_ = nullptr;
  QTableWidget* machineGrid_ = nullptr;
  QTableWidget* exactGrid_ = nullptr;
  QPushButton* copyText_ = nullptr;
  QPushButton* copyLatex_ = nullptr;
  QPushButton* print_ = nullptr;
};

}  // namespace mxb
