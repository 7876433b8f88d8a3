#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/desktop/Desktop.h"
#include "support/FakePrinter.h"

namespace mxb::test {

// Thrown when the program asks a question the test did not script an answer for:
// the test then fails instead of going on with an answer nobody chose.
struct UnscriptedQuestion : std::logic_error {
  using std::logic_error::logic_error;
};

// A scripted desktop: records every dialog shown, in order, and answers from queues.
// Message boxes with OK only need no script; every other question takes its answer
// from its queue and throws UnscriptedQuestion when the queue is empty.
class FakeDesktop : public Desktop {
 public:
  Answer ShowMessage(const MessageRequest& request) override;
  std::string ChooseFileToOpen(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  std::string ChooseFileToSave(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  void Beep() override { ++beeps; }
  void RaiseMainWindow() override { ++raises; }
  void ProcessPendingEvents() override { ++eventPumps; }
  std::uint32_t ClockSeed() override { return seed; }
  // Runs the work inline; cancels it at the progress report numbered cancelAtReport
  // (1 for the first) when that is set.
  bool RunLongTask(std::string_view caption, const std::function<void()>& work) override;
  std::string ClipboardText() override { return realClipboard ? realClipboard->ClipboardText() : clipboard; }
  void SetClipboardText(std::string_view text) override {
    if (realClipboard) {
      realClipboard->SetClipboardText(text);
    } else {
      clipboard = std::string(text);
    }
  }
  std::string ReadDecimalSeparator() override { return separator; }
  void WriteDecimalSeparator(std::string_view s) override {
    separator = std::string(s);
    separatorWrites.push_back(separator);
  }

  std::string ProgramFolder() override { return programFolder; }
  std::string EnvironmentVariable(const std::string& name) override {
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
  }
  void ShowHelpContents(const std::string& helpFile) override { helpShown.push_back(helpFile); }
  void ShowAboutWindow(const std::vector<std::string>& lines) override {
    aboutShown.push_back(lines);
  }
  bool RunToolIfPresent(const std::string& tool, const std::vector<std::string>& arguments) override;

  // Printed listings.
  Printer& DefaultPrinter() override { return printer; }

  enum class DialogKind { Message, OpenFile, SaveFile };
  struct Dialog {
    DialogKind kind;
    std::string text;  // the message text; empty for the file dialogs
    FileDialogFor purpose = FileDialogFor::AnyFile;  // of a file dialog
  };

  // Answers for Yes/No/Cancel boxes, taken in order.
  std::deque<Answer> answers;
  // File names for the open and save dialogs, taken in order; "" scripts a cancel.
  std::deque<std::string> fileNames;

  std::vector<Dialog> dialogs;  // every dialog shown, in order
  std::vector<MessageRequest> messages;
  int beeps = 0;
  int raises = 0;
  int eventPumps = 0;
  std::uint32_t seed = 12345;
  std::string clipboard;
  std::vector<std::string> longTasks;   // the captions of the tasks run, in order
  std::vector<double> progress;         // every progress report, as a fraction
  std::optional<std::size_t> cancelAtReport;
  // When set, the clipboard is this desktop's (the real one in the window tests).
  Desktop* realClipboard = nullptr;
  std::string separator = ".";
  std::vector<std::string> separatorWrites;
  FakePrinter printer;

  // Desktop integration.
  std::string programFolder = "/opt/matrivo";
  std::map<std::string, std::string> environment;  // unset variables read as empty
  std::set<std::string> installedTools;            // tools that RunToolIfPresent finds
  struct ToolRun {
    std::string tool;
    std::vector<std::string> arguments;
    bool found;
    bool operator==(const ToolRun&) const = default;
  };
  std::vector<ToolRun> toolRuns;  // every tool asked for, found or not
  std::vector<std::string> helpShown;
  std::vector<std::vector<std::string>> aboutShown;

  // The text of the last message, or empty.
  std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }

 private:
  std::string NextFileName(DialogKind kind, FileDialogFor purpose);
};

}  // namespace mxb::test
