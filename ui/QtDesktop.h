#pragma once

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/desktop/Desktop.h"
#include "ui/QtPrinter.h"

namespace mxb {

class AboutWindow;
class HelpWindow;

// The real desktop: Qt message boxes and file dialogs, the system beep, the window
// order. Before anything modal appears, the widgets are brought in line with core
// (beforeModal), so the person sees the state the question is about.
// The filters of a file dialog: project files first for a project, else every file
// first with project files second.
QString FileDialogFilters(FileDialogFor purpose);

class QtDesktop : public Desktop {
 public:
  Answer ShowMessage(const MessageRequest& request) override;
  std::string ChooseFileToOpen(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  std::string ChooseFileToSave(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  void Beep() override;
  void RaiseMainWindow() override;
  void ProcessPendingEvents() override;
  std::uint32_t ClockSeed() override;
  // The work runs on a thread of its own while this thread's event loop paints; after
  // half a second a modal progress dialog with Cancel appears. Until the work ends no
  // window takes input and none can be closed. When the system refuses the thread,
  // the work runs here instead, to its end, without a dialog.
  bool RunLongTask(std::string_view caption, const std::function<void()>& work) override;
  std::string ClipboardText() override;
  void SetClipboardText(std::string_view text) override;
  // The separator of the locale the program inherited (LC_ALL, LC_NUMERIC, LANG, as
  // the default locale reads them): there is no user-wide setting to change, so the
  // guard acts on what governs this program's number texts. Writing "." switches the
  // C library and Qt to a period for the run; writing any other separator puts back
  // both locales as they were before the switch (only the saved separator is ever
  // written back, and a program that never switched has nothing to put back).
  std::string ReadDecimalSeparator() override;
  void WriteDecimalSeparator(std::string_view separator) override;

  // Desktop integration. The help window and the About window belong to the main
  // window (they close with it); the help window is made once and kept, the About
  // window goes when it is clicked.
  QtDesktop() = default;
  ~QtDesktop() override;
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;
  std::string ProgramFolder() override;
  std::string EnvironmentVariable(const std::string& name) override;
  void ShowHelpContents(const std::string& helpFile) override;
  void ShowAboutWindow(const std::vector<std::string>& lines) override;
  bool RunToolIfPresent(const std::string& tool, const std::vector<std::string>& arguments) override;
  // Makes ProgramFolder report another folder than the executable's (for the tests,
  // whose executables lie elsewhere than the program's).
  void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }
  HelpWindow* helpWindow() const;
  AboutWindow* aboutWindow() const;

  // Printed listings.
  Printer& DefaultPrinter() override { return printer_; }

  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  void setBeforeModal(std::function<void()> sync) { beforeModal_ = std::move(sync); }

 private:
  void Sync();

  QPointer<QWidget> mainWindow_;
  std::function<void()> beforeModal_;

  // The locales found before the switch to a period; empty while not switched.
  struct NumberLocale {
    std::string cNumeric;  // setlocale(LC_NUMERIC) name
    QLocale qt;
  };
  std::optional<NumberLocale> beforeSwitch_;

  std::optional<std::string> programFolder_;
  QPointer<HelpWindow> help_;
  QPointer<AboutWindow> about_;

  QtPrinter printer_;
};

}  // namespace mxb
