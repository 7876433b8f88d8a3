#pragma once

#include <string>
#include <vector>

#include "core/desktop/Printer.h"

namespace mxb::test {

// A recording printer. By default there is none, as on most machines the program runs
// on; a test sets `present` to have one, and `failure` to make printing fail.
class FakePrinter : public Printer {
 public:
  bool HasDefaultPrinter() override { return present; }
  std::string FontName() override { return fontName; }
  void SetFontName(std::string_view name) override {
    fontName = std::string(name);
    fontNamesSet.push_back(fontName);
  }
  PrintOutcome Print(const PrintDocument& document) override;
  PrintOutcome SaveAsPdf(const PrintDocument& document, const std::string& path) override;

  bool present = false;
  std::string failure;     // when not empty, Print fails with it
  std::string pdfFailure;  // when not empty, SaveAsPdf fails with it
  // When set, PDF files are written for real by this printer (the Qt one).
  Printer* pdfWriter = nullptr;

  std::string fontName = "Monospace";
  std::vector<std::string> fontNamesSet;  // every SetFontName, in order

  struct Sent {
    std::vector<std::string> lines;
    std::string fontName;
    std::string path;  // the PDF file's; empty for a printed document
  };
  std::vector<Sent> printed;  // documents that went to the printer
  std::vector<Sent> pdfs;     // documents saved as PDF files
  int printAttempts = 0;
};

}  // namespace mxb::test
