#include "support/FakeDesktop.h"

namespace mxb::test {

Answer FakeDesktop::ShowMessage(const MessageRequest& request) {
  messages.push_back(request);
  if (request.buttons == MessageButtons::Ok) return Answer::Ok;
  if (answers.empty()) return Answer::Cancel;
  const Answer a = answers.front();
  answers.pop_front();
  return a;
}

std::string FakeDesktop::ChooseFileToOpen() {
  if (fileNames.empty()) return {};
  std::string name = fileNames.front();
  fileNames.pop_front();
  return name;
}

std::string FakeDesktop::ChooseFileToSave() { return ChooseFileToOpen(); }

}  // namespace mxb::test
