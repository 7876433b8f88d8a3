#include "core/desktop/Desktop.h"

namespace mxb {

namespace {

class NoPrinter : public Printer {
 public:
  bool HasDefaultPrinter() override { return false; }
  std::string FontName() override { return fontName_; }
  void SetFontName(std::string_view name) override { fontName_ = std::string(name); }
  PrintOutcome Print(const PrintDocument&) override {
    return PrintOutcome::Failed("there is no default printer");
  }
  PrintOutcome SaveAsPdf(const PrintDocument&, const std::string&) override {
    // Printing and PDF output both return a failure with its reason, so callers need no null
    // check.
    return PrintOutcome::Failed("PDF files cannot be written here");
  }

 private:
  std::string fontName_;
};

}  // namespace

Printer& Desktop::DefaultPrinter() {
  // One object serves all desktops that keep this default, so a font name set through one is seen
  // by the others.
  static NoPrinter none;
  return none;
}

void ShowOkMessage(Desktop& desktop, std::string_view text, MessageIcon icon) {
  MessageRequest request;
  request.text = std::string(text);
  request.caption = std::string(kAppTitle);
  request.icon = icon;
  request.buttons = MessageButtons::Ok;
  desktop.ShowMessage(request);
}

}  // namespace mxb
