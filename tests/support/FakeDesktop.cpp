/*
 * Plays the person and the machine in tests: a dialog is logged first, then answered from a queue
 * the test filled, or UnscriptedQuestion is thrown when that queue is empty. Both file choosers go
 * through NextFileName and draw on one queue, so names must be queued in the order the dialogs
 * come up. Long work runs inside the call, watched by a local progress sink that can ask it to
 * stop.
 */
#include "support/FakeDesktop.h"

#include "numeric/Progress.h"

namespace mxb::test {

Answer FakeDesktop::ShowMessage(const MessageRequest& request) {
  dialogs.push_back({DialogKind::Message, request.text});
  messages.push_back(request);
  if (request.buttons == MessageButtons::Ok) return Answer::Ok;
  if (answers.empty()) throw UnscriptedQuestion("unscripted message box: " + request.text);
  const Answer a = answers.front();
  answers.pop_front();
  return a;
}

std::string FakeDesktop::NextFileName(DialogKind kind, FileDialogFor purpose) {
  dialogs.push_back({kind, {}, purpose});
  if (fileNames.empty()) {
    throw UnscriptedQuestion(kind == DialogKind::OpenFile ? "unscripted open dialog"
                                                          : "unscripted save dialog");
  }
  std::string name = fileNames.front();
  fileNames.pop_front();
  return name;
}

bool FakeDesktop::RunLongTask(std::string_view caption, const std::function<void()>& work) {
  longTasks.emplace_back(caption);
  struct Sink : ProgressSink {
    FakeDesktop& desktop;
    explicit Sink(FakeDesktop& d) : desktop(d) {}
    bool Advance(double fraction) override {
      desktop.progress.push_back(fraction);
      // The report is stored first, so size() is its number: with cancelAtReport at 2, the first
      // report goes on (1 < 2) and the second returns false. Nothing here empties progress between
      // tasks, so the numbering carries on.
      return !(desktop.cancelAtReport && desktop.progress.size() >= *desktop.cancelAtReport);
    }
  } sink(*this);
  ProgressScope scope(&sink);
  try {
    work();
  } catch (const TaskCancelled&) {
    return false;
  }
  return true;
}

bool FakeDesktop::RunToolIfPresent(const std::string& tool,
                                   const std::vector<std::string>& arguments) {
  const bool found = installedTools.count(tool) != 0;
  toolRuns.push_back({tool, arguments, found});
  return found;
}

std::string FakeDesktop::ChooseFileToOpen(FileDialogFor purpose) { return NextFileName(DialogKind::OpenFile, purpose); }
std::string FakeDesktop::ChooseFileToSave(FileDialogFor purpose) { return NextFileName(DialogKind::SaveFile, purpose); }

}  // namespace mxb::test
