#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/Desktop.h"

namespace mxb::bench {

// The desktop of a benchmark: nothing measured here asks the person anything, and a
// long task runs inline, as the fake desktop of the tests runs it.
class SilentDesktop : public Desktop {
 public:
  Answer ShowMessage(const MessageRequest&) override { return Answer::Ok; }
  std::string ChooseFileToOpen(FileDialogFor = FileDialogFor::AnyFile) override { return {}; }
  std::string ChooseFileToSave(FileDialogFor = FileDialogFor::AnyFile) override { return {}; }
  void Beep() override {}
  void RaiseMainWindow() override {}
  void ProcessPendingEvents() override {}
  std::uint32_t ClockSeed() override { return 1; }
  bool RunLongTask(std::string_view, const std::function<void()>& work) override {
    work();
    return true;
  }
  std::string ClipboardText() override { return {}; }
  void SetClipboardText(std::string_view) override {}
  std::string ReadDecimalSeparator() override { return "."; }
  void WriteDecimalSeparator(std::string_view) override {}

  std::string ProgramFolder() override { return {}; }
  std::string EnvironmentVariable(const std::string&) override { return {}; }
  void ShowHelpContents(const std::string&) override {}
  void ShowAboutWindow(const std::vector<std::string>&) override {}
  bool RunToolIfPresent(const std::string&, const std::vector<std::string>&) override {
    return false;
  }
};

}  // namespace mxb::bench
