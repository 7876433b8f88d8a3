#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/Printer.h"

namespace mxb {

enum class MessageIcon { None, Critical };
enum class MessageButtons { Ok, YesNoCancel, YesNo };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageRequest {
  std::string text;  // lines may be separated by carriage returns (character 13)
  std::string caption;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  Answer defaultButton = Answer::Ok;
};

// What a file dialog is for, and so which files it offers first: project files, the
// CSV and Matrix Market files of an import or export, or any file.
enum class FileDialogFor { AnyFile, Project, Exchange };

// Everything that needs an answer from the person or the machine. The Qt side
// implements it with real dialogs; the tests use a scripted fake.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal message box; returns the button pressed (Ok for an OK box).
  virtual Answer ShowMessage(const MessageRequest& request) = 0;
  // The common file dialogs, starting with an empty name; empty when cancelled. A
  // project's dialog offers project files first; the others every file first, since
  // matrix and LU-factor files have no extension of their own.
  virtual std::string ChooseFileToOpen(FileDialogFor purpose = FileDialogFor::AnyFile) = 0;
  virtual std::string ChooseFileToSave(FileDialogFor purpose = FileDialogFor::AnyFile) = 0;
  virtual void Beep() = 0;
  // Brings the main window to the front of the window order.
  virtual void RaiseMainWindow() = 0;
  // Lets pending window events be processed once (so that a window is drawn).
  virtual void ProcessPendingEvents() = 0;
  // A seed for the random generator, from the clock.
  virtual std::uint32_t ClockSeed() = 0;

  // Runs a task's arithmetic to its end and returns true, or returns false when the
  // person cancelled it (the work then stopped with TaskCancelled from its progress
  // reports). Work that runs longer than about half a second shows a progress dialog
  // named `caption` with a Cancel button; meanwhile the windows repaint but take no
  // input, so to the workbench the task still runs to its end before the next event.
  // The work touches no screen state and asks nothing. Anything else it throws comes
  // out of this call.
  virtual bool RunLongTask(std::string_view caption, const std::function<void()>& work) = 0;

  // The system clipboard's plain text (UTF-8), read and replaced.
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(std::string_view text) = 0;

  // The decimal separator that governs this program's number texts, as found now,
  // and a way to set it for the rest of the run.
  virtual std::string ReadDecimalSeparator() = 0;
  virtual void WriteDecimalSeparator(std::string_view separator) = 0;

  // --- Desktop integration: the program's folder, help, About, desktop tools ---

  // The folder the running executable lies in, without a trailing slash.
  virtual std::string ProgramFolder() = 0;
  // The value of an environment variable of this process; empty when it is unset.
  virtual std::string EnvironmentVariable(const std::string& name) = 0;
  // Opens the help window on the table of contents of the help file at helpFile. A
  // missing or unreadable file is reported by that window, not here.
  virtual void ShowHelpContents(const std::string& helpFile) = 0;
  // Shows the About window, modeless (a fresh one unless it is still open), and prints
  // the lines onto its surface from its current print position on.
  virtual void ShowAboutWindow(const std::vector<std::string>& lines) = 0;
  // Runs the tool with the arguments when it is installed and waits for it to end;
  // false when no such tool is found. Its output and exit status are not examined.
  virtual bool RunToolIfPresent(const std::string& tool,
                                const std::vector<std::string>& arguments) = 0;

  // --- Printed listings ---

  // The default printer. A desktop that has none (a benchmark's,
  // say) keeps this one, which has no printer and writes no PDF file either.
  virtual Printer& DefaultPrinter();
};

// The application's title, the caption of its message boxes.
inline constexpr std::string_view kAppTitle = "Matrivo";

// A message box with a single OK button and the caption "Matrivo".
void ShowOkMessage(Desktop& desktop, std::string_view text, MessageIcon icon);

}  // namespace mxb
