#include "core/DecimalPoint.h"

#include <array>
#include <string_view>

namespace mxb {

std::string DecimalCommaWarningText() {
  // The second line speaks of a comma whatever the separator is: a comma is by far
  // the most common other one, and the box is a warning, not a diagnosis.
  static constexpr std::array<std::string_view, 8> kLines = {
      "Proper operation of this application requires the use of the DECIMAL POINT.",
      "Your system is currently using the DECIMAL COMMA.",
      "",
      "Do you wish to temporarily change this system setting to decimal point?",
      "(Upon exiting, this application will restore your setting.)",
      "(See HELP FILE or visit https://wiki.debian.org/Locale for instructions on how "
      "to change MANUALLY)",
      "",
      "Press YES to change.",
  };
  std::string text;
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    if (i > 0) text += '\r';
    text += kLines[i];
  }
  return text;
}

void DecimalPoint::ReadDecimalSeparator() {
  saved_ = desktop_.ReadDecimalSeparator();
  // A separator is a text of its own: anything after a NUL character is not part of it.
  if (const auto nul = saved_.find('\0'); nul != std::string::npos) saved_.resize(nul);
}

void DecimalPoint::SetDecimalPoint() { desktop_.WriteDecimalSeparator("."); }

void DecimalPoint::RestoreDecimalSeparator() { desktop_.WriteDecimalSeparator(saved_); }

bool DecimalPoint::CheckDecimalSeparator() {
  ReadDecimalSeparator();
  if (saved_ == ".") return true;

  MessageRequest request;
  request.text = DecimalCommaWarningText();
  request.caption = std::string(kDecimalCommaCaption);
  request.icon = MessageIcon::Critical;
  request.buttons = MessageButtons::YesNoCancel;
  request.defaultButton = Answer::Yes;
  if (desktop_.ShowMessage(request) != Answer::Yes) return false;

  SetDecimalPoint();
  return true;
}

}  // namespace mxb
