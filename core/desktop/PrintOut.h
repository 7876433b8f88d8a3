#pragma once

#include <string_view>

#include "core/desktop/Desktop.h"

namespace mxb {

// Sends a document to the default printer, in the printer's font. Without a printer,
// or when printing fails, the person is asked whether to save it as a PDF file
// instead, which most users of the program print or keep that way. `subject` names the
// document in the messages ("The listing", "The steps") and `pronoun` stands for it
// ("it", "them"). An empty document sends nothing.
void PrintOrOfferPdf(Desktop& desktop, PrintDocument document, std::string_view subject,
                     std::string_view pronoun);

}  // namespace mxb
