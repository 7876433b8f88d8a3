/*
 * Answers the handlers in place of a screen and a person: OK boxes are counted and passed to
 * onMessage, file dialogs take the next entry of fileNames, and printed documents gather in the
 * printer. A box with other buttons, or a file dialog when fileNames is empty, throws
 * UnansweredQuestion. So fileNames has to be filled, in the order of the dialogs, before the
 * handlers ask.
 */
#include "batch/BatchDesktop.h"

#include <cstdlib>

namespace mxb::batch {

PrintOutcome BatchPrinter::Print(const PrintDocument& document) {
  printed.push_back(document);
  return PrintOutcome::Done();
}

PrintOutcome BatchPrinter::SaveAsPdf(const PrintDocument& document, const std::string&) {
  // The batch prints every listing to this printer, so no listing reaches here; keep
  // it as printed should a handler ever offer it.
  printed.push_back(document);
  return PrintOutcome::Done();
}

std::string MessageText(const MessageRequest& request) {
  std::string text;
  text.reserve(request.text.size());
  for (std::size_t i = 0; i < request.text.size(); ++i) {
    const char ch = request.text[i];
    if (ch == '\r') {
      text += '\n';
      // A carriage return with a line feed behind it is one line end: "a\r\nb\rc" becomes three
      // lines, not four.
      if (i + 1 < request.text.size() && request.text[i + 1] == '\n') ++i;
    } else {
      text += ch;
    }
  }
  return text;
}

Answer BatchDesktop::ShowMessage(const MessageRequest& request) {
  if (request.buttons != MessageButtons::Ok) {
    throw UnansweredQuestion("The program asked \"" + MessageText(request) +
                             "\", which no option of the command line answers.");
  }
  // Counted before the call, so onMessage finds its own box already in messageCount.
  ++messageCount;
  if (onMessage) onMessage(request);
  return Answer::Ok;
}

std::string BatchDesktop::NextFileName(std::string_view dialog) {
  if (fileNames.empty()) {
    throw UnansweredQuestion("The program asked for a file to " + std::string(dialog) +
                             ", which no option of the command line names.");
  }
  std::string name = std::move(fileNames.front());
  fileNames.pop_front();
  return name;
}

std::string BatchDesktop::ChooseFileToOpen(FileDialogFor) { return NextFileName("open"); }
std::string BatchDesktop::ChooseFileToSave(FileDialogFor) { return NextFileName("save"); }

bool BatchDesktop::RunLongTask(std::string_view, const std::function<void()>& work) {
  work();
  return true;
}

std::string BatchDesktop::EnvironmentVariable(const std::string& name) {
  // An unset variable gives null, from which no std::string may be made; the caller sees unset and
  // empty alike.
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace mxb::batch
