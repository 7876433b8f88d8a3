#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"

class QAction;
class QLineEdit;

namespace mxb {

// frmMXB, the main window. Every control is a widget whose objectName is its name in
// the system; its caption, text, tooltip, enabled, visible and checked state are
// core's (core.main), and every event goes to core's handler and then to syncAll.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // syncAll brings every window of the program in line with core; the main window
  // calls it after each event it hands to core.
  MainWindow(Core& core, std::function<void()> syncAll, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Brings every widget of the main window in line with core's state.
  void Sync();

  // The widget of a control ("cmdTask(5)", "fraFrame(9)") or nullptr; menu items are
  // actions (menuItem).
  QWidget* control(std::string_view name) const;
  QAction* menuItem(std::string_view name) const;

  // Files dropped onto the window, or named on the command line: the first one is
  // opened as a project (without its enclosing double quotes), then every window
  // follows core.
  void OpenFiles(const std::vector<std::string>& paths);
  // The project path that OpenFiles takes from such a text.
  static std::string ProjectPathOf(std::string_view text);

 Q_SIGNALS:
  // The person (or the system) asked to close the window; it closes after this.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildControls();
  void WireButton(const std::string& name, QWidget* widget);
  void WireTextBox(const std::string& name, QLineEdit* edit);
  // Runs a core handler, then brings every window in line with core.
  void Run(const std::function<void(Core&)>& handler);

  Core& core_;
  std::function<void()> syncAll_;
  std::map<std::string, QWidget*, std::less<>> widgets_;
  std::map<std::string, QAction*, std::less<>> actions_;
  std::map<std::string, std::string, std::less<>> buddies_;  // text box -> its label
  // The option whose toggle has just run its handler; its click then runs nothing.
  QObject* toggledJustNow_ = nullptr;
};

}  // namespace mxb
