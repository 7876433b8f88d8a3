#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

#include "core/desktop/Printer.h"

class QPagedPaintDevice;

namespace mxb {

// The default printer through Qt's print support (CUPS on Linux), and the same pages
// as a PDF file. Both go through one page layout: the listing's font at 10 points,
// fixed pitch whatever its name says, 15 mm margins, lines from the top of each page
// and a new page when one is full; a line too long for the page goes on in the next
// line rather than off the paper.
class QtPrinter : public Printer {
 public:
  static constexpr double kPointSize = 10.0;

  bool HasDefaultPrinter() override;
  // Until a name is set, the desktop's fixed-pitch font.
  std::string FontName() override;
  void SetFontName(std::string_view name) override;
  PrintOutcome Print(const PrintDocument& document) override;
  PrintOutcome SaveAsPdf(const PrintDocument& document, const std::string& path) override;

 private:
  std::optional<std::string> fontName_;
};

// How many lines go on a page, and how many characters on a line, for the listing's
// font on the device's pages.
struct PageFormat {
  qsizetype linesPerPage = 0;
  qsizetype charsPerLine = 0;
  double charWidthPoints = 0.0;   // the advance of one character
  double leftMarginPoints = 0.0;  // where the lines begin
};
PageFormat PageFormatOf(QPagedPaintDevice& device, const std::string& fontName);
// The page format of the PDF files that QtPrinter writes.
PageFormat PdfPageFormat(const std::string& fontName);

// Lays the document out on the device's pages; false when the device would not begin
// or give a new page.
bool PaintListing(QPagedPaintDevice& device, const PrintDocument& document);

}  // namespace mxb
