/*
 * Sends a document to the default printer and, when there is none or printing fails, offers to
 * save it as a PDF file. The document takes the printer's font name before either route, so paper
 * and PDF ask for the same font.
 */
#include "core/desktop/PrintOut.h"

#include <string>
#include <utility>

namespace mxb {

namespace {

void OfferPdf(Desktop& desktop, const PrintDocument& document, const std::string& problem,
              std::string_view subject, std::string_view pronoun) {
  MessageRequest question;
  // The problem is a phrase without a full stop: "there is no default printer" gives "The listing
  // could not be printed: there is no default printer."
  question.text = std::string(subject) + " could not be printed: " + problem + ".\rDo you want to save " +
                  std::string(pronoun) + " as a PDF file instead?";
  question.caption = std::string(kAppTitle);
  question.buttons = MessageButtons::YesNo;
  question.defaultButton = Answer::Yes;
  if (desktop.ShowMessage(question) != Answer::Yes) return;

  const std::string path = desktop.ChooseFileToSave();
  // Without a path the offer ends silently, as after a No.
  if (path.empty()) return;
  const PrintOutcome saved = desktop.DefaultPrinter().SaveAsPdf(document, path);
  if (!saved.done) {
    ShowOkMessage(desktop, std::string(subject) + " could not be saved as a PDF file: " + saved.problem + ".",
                  MessageIcon::Critical);
  }
}

}  // namespace

void PrintOrOfferPdf(Desktop& desktop, PrintDocument document, std::string_view subject,
                     std::string_view pronoun) {
  if (document.lines.empty()) return;
  Printer& printer = desktop.DefaultPrinter();
  document.fontName = printer.FontName();
  if (!printer.HasDefaultPrinter()) {
    OfferPdf(desktop, document, "there is no default printer", subject, pronoun);
    return;
  }
  const PrintOutcome printed = printer.Print(document);
  if (!printed.done) OfferPdf(desktop, document, printed.problem, subject, pronoun);
}

}  // namespace mxb
