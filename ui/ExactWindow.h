#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/Core.h"
#include "core/exact/ExactView.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace mxb {

class ExactGridModel;

// The Exact window: the task list, the exact box for A, the result's words, the part
// shown, the exact grid beside the 64-bit one, the size of the largest number, and
// the copy buttons. It is a window of the main window's own, made on first need, and
// renders its ExactView; every event goes to core's handler and then to syncAll.
class ExactWindow : public QWidget {
  Q_OBJECT
 public:
  ExactWindow(Core& core, std::function<void()> syncAll, QWidget* owner);
  ~ExactWindow() override;

  // The handler of the main window's "Exact" button and menu item: makes the window
  // of `owner` on first use and shows it.
  static std::function<void(Core&)> Opener(QWidget* owner, std::function<void()> syncAll);
  // Syncs the Exact window of `owner`, if it has one.
  static void SyncIn(QWidget* owner);
  // The Exact window of `owner`, or nullptr.
  static ExactWindow* Of(QWidget* owner);

  void Sync();
  ExactView& view() { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Run(const std::function<void()>& handler);

  Core& core_;
  std::function<void()> syncAll_;
  ExactView view_;
  std::uint64_t syncedRevision_ = ~std::uint64_t{0};
  std::uint64_t shownCount_ = 0;
  bool placed_ = false;
  bool syncing_ = false;

  QListWidget* tasks_ = nullptr;
  QPlainTextEdit* input_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* lines_ = nullptr;
  QLabel* outdated_ = nullptr;
  QComboBox* parts_ = nullptr;
  QLabel* largest_ = nullptr;
  QLabel* counterpartName_ = nullptr;
  QPushButton* copyText_ = nullptr;
  QPushButton* copyLatex_ = nullptr;
  QTableView* exactGrid_ = nullptr;
  QTableView* doubleGrid_ = nullptr;
  ExactGridModel* exactModel_ = nullptr;
  ExactGridModel* doubleModel_ = nullptr;
};

}  // namespace mxb
