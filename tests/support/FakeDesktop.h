#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Desktop.h"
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
  std::string ChooseFileToOpen() override;
  std::string ChooseFileToSave() override;
  void Beep() override { ++beeps; }
  void RaiseMainWindow() override { ++raises; }
  void ProcessPendingEvents() override { ++eventPumps; }
  std::uint32_t ClockSeed() override { return seed; }
  std::string ReadDecimalSeparator() override { return separator; }
  void WriteDecimalSeparator(std::string_view s) override {
    separator = std::string(s);
    separatorWrites.push_back(separator);
  }

  // Printed listings.
  Printer& DefaultPrinter() override { return printer; }

  enum class DialogKind { Message, OpenFile, SaveFile };
  struct Dialog {
    DialogKind kind;
    std::string text;  // the message text; empty for the file dialogs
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
  std::string separator = ".";
  std::vector<std::string> separatorWrites;
  FakePrinter printer;

  // The text of the last message, or empty.
  std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }

 private:
  std::string NextFileName(DialogKind kind);
};

}  // namespace mxb::test
