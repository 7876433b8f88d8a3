#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/Desktop.h"

namespace mxb::batch {

// A question of the handlers that the command line does not answer. The run stops
// there: a batch never guesses what a person would have chosen.
struct UnansweredQuestion : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The printer of a batch run: it keeps the documents the handlers print, so that the
// run can write them where the command line says.
class BatchPrinter : public Printer {
 public:
  bool HasDefaultPrinter() override { return true; }
  std::string FontName() override { return fontName_; }
  void SetFontName(std::string_view name) override { fontName_ = std::string(name); }
  PrintOutcome Print(const PrintDocument& document) override;
  PrintOutcome SaveAsPdf(const PrintDocument& document, const std::string& path) override;

  std::vector<PrintDocument> printed;

 private:
  std::string fontName_ = "Courier New";
};

// The desktop of mxb-batch: message boxes go to the caller (standard error, with the
// same words as the box), the file dialogs answer with the names the command line
// gave, long tasks run inline, and any question that needs a person throws
// UnansweredQuestion.
class BatchDesktop : public Desktop {
 public:
  // Every message box with an OK button, in order, reaches this as it is shown.
  std::function<void(const MessageRequest&)> onMessage;

  Answer ShowMessage(const MessageRequest& request) override;
  std::string ChooseFileToOpen(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  std::string ChooseFileToSave(FileDialogFor purpose = FileDialogFor::AnyFile) override;
  void Beep() override {}
  void RaiseMainWindow() override {}
  void ProcessPendingEvents() override {}
  std::uint32_t ClockSeed() override { return seed; }
  bool RunLongTask(std::string_view caption, const std::function<void()>& work) override;
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(std::string_view text) override { clipboard_ = std::string(text); }
  std::string ReadDecimalSeparator() override { return "."; }
  void WriteDecimalSeparator(std::string_view) override {}
  std::string ProgramFolder() override { return programFolder; }
  std::string EnvironmentVariable(const std::string& name) override;
  void ShowHelpContents(const std::string&) override {}
  void ShowAboutWindow(const std::vector<std::string>&) override {}
  bool RunToolIfPresent(const std::string&, const std::vector<std::string>&) override { return false; }
  Printer& DefaultPrinter() override { return printer; }

  // The names the next file dialogs answer with, in order.
  std::deque<std::string> fileNames;
  // The seed of the random generator: the special matrix and the eigenvectors'
  // starting vectors. Fixed unless the command line says otherwise, so that a run
  // gives the same bits every time.
  std::uint32_t seed = 1;
  std::string programFolder;
  BatchPrinter printer;
  // The message boxes shown so far.
  int messageCount = 0;

 private:
  std::string NextFileName(std::string_view dialog);
  std::string clipboard_;
};

// The text of a message box as one writes it to a terminal: its lines, which a box
// separates with carriage returns, on lines of their own.
std::string MessageText(const MessageRequest& request);

}  // namespace mxb::batch
