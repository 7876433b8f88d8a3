/*
 * Records documents instead of printing them and lets a test script failures: a refused document
 * never reaches printed or pdfs, though printAttempts counts refused prints too.
 */
#include "support/FakePrinter.h"

namespace mxb::test {

PrintOutcome FakePrinter::Print(const PrintDocument& document) {
  ++printAttempts;
  if (!failure.empty()) return PrintOutcome::Failed(failure);
  printed.push_back({document.lines.All(), document.fontName, {}});
  return PrintOutcome::Done();
}

PrintOutcome FakePrinter::SaveAsPdf(const PrintDocument& document, const std::string& path) {
  if (!pdfFailure.empty()) return PrintOutcome::Failed(pdfFailure);
  if (pdfWriter != nullptr) {
    const PrintOutcome written = pdfWriter->SaveAsPdf(document, path);
    // A failed real write is handed back as it is and leaves no record.
    if (!written.done) return written;
  }
  pdfs.push_back({document.lines.All(), document.fontName, path});
  return PrintOutcome::Done();
}

}  // namespace mxb::test
