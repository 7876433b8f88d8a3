#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/Desktop.h"

namespace mxb::test {

// A scripted desktop: records every message box and answers from a queue.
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

  // Answers for Yes/No/Cancel boxes, taken in order; an empty queue answers Cancel.
  std::deque<Answer> answers;
  // File names for the dialogs, taken in order; an empty queue means cancelled.
  std::deque<std::string> fileNames;

  std::vector<MessageRequest> messages;
  int beeps = 0;
  int raises = 0;
  int eventPumps = 0;
  std::uint32_t seed = 12345;
  std::string separator = ".";
  std::vector<std::string> separatorWrites;

  // The text of the last message, or empty.
  std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }
};

}  // namespace mxb::test
