#pragma once

#include <string>

#include "core/desktop/Printer.h"

namespace mxb {

// The document as the bytes of a PDF file, for programs without a print system of
// their own: A4 pages in the standard fixed-pitch font Courier (every PDF reader has
// it, so nothing is embedded), 10 points on a 12-point line, pages filled from the
// top and a new page when one is full. Characters outside the PDF's Latin text
// encoding print as '?'.
std::string PdfOfDocument(const PrintDocument& document);

}  // namespace mxb
