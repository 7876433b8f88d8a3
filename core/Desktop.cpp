/*
 * Wraps a text and an icon in a message request under the program title, with a single OK button.
 */
#include "core/Desktop.h"

namespace mxb {

void ShowOkMessage(Desktop& desktop, std::string_view text, MessageIcon icon) {
  MessageRequest request;
  request.text = std::string(text);
  request.caption = std::string(kAppTitle);
  request.icon = icon;
  request.buttons = MessageButtons::Ok;
  desktop.ShowMessage(request);
}

}  // namespace mxb
