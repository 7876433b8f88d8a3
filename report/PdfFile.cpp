/*
 * Turns a print document into PDF bytes. PdfOfDocument splits the lines into pages and passes each
 * line through PdfString, which decodes UTF-8 and gets one-byte codes from WinAnsi. PdfWriter
 * appends the objects to one string and notes the offset where each starts, because Finish writes
 * those offsets into the cross-reference table. Begin must therefore come before an object's body,
 * and nothing may be inserted earlier in the string afterwards.
 */
#include "report/PdfFile.h"

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

namespace mxb {

namespace {

constexpr int kPageWidth = 595;  // A4 in points
constexpr int kPageHeight = 842;
constexpr int kMargin = 56;
constexpr int kLeading = 12;
// Integer division: (842 - 112) / 12 gives 60 lines, with the last baseline at 786 - 60 * 12 = 66,
// still above the bottom margin.
constexpr std::size_t kLinesPerPage = (kPageHeight - 2 * kMargin) / kLeading;

// One character of a UTF-8 line in the WinAnsi encoding of the standard fonts.
unsigned char WinAnsi(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
  switch (c) {
    case 0x2014: return 0x97;  // em dash, the ruler of the Results log
    case 0x2013: return 0x96;
    case 0x2022: return 0x95;
    case 0x2026: return 0x85;
    case 0x2212: return '-';
    default: return '?';
  }
}

// The line as a PDF string literal's contents.
std::string PdfString(std::string_view line) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto lead = static_cast<unsigned char>(line[i]);
    char32_t c = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
      c = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      c = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      c = 0xFFFD;  // a stray continuation byte
    }
    if (length > 1) {
      // A sequence cut off by the end of the line uses up the remaining bytes and yields one '?',
      // so nothing is read past the end.
      if (i + length > line.size()) {
        c = 0xFFFD;
        length = line.size() - i;
      } else {
        for (std::size_t k = 1; k < length; ++k) {
          // Six more bits per byte: E2 80 94 goes from 2 to 0x80 to 0x2014, the em dash, which
          // ends up as \227.
          c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3Fu);
        }
      }
    }
    i += length;
    const unsigned char b = WinAnsi(c);
    if (b == '(' || b == ')' || b == '\\') out += '\\';
    if (b >= 0x80) {
      // Three digits, zero-padded, keep a digit that follows from being read as part of the code.
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

class PdfWriter {
 public:
  // Starts object `number`; objects are numbered in the order they are written.
  void Begin(int number) {
    if (static_cast<std::size_t>(number) >= offsets_.size()) offsets_.resize(number + 1, 0);
    offsets_[static_cast<std::size_t>(number)] = bytes_.size();
    bytes_ += std::to_string(number) + " 0 obj\n";
  }
  void End() { bytes_ += "endobj\n"; }
  std::string& bytes() { return bytes_; }

  std::string Finish(int root) {
    const std::size_t xref = bytes_.size();
    bytes_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      char entry[24];
      // Entries must be exactly 20 bytes long, since readers find them by position; the blank
      // before the newline is part of that length.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
      bytes_ += entry;
    }
    bytes_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
              std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::move(bytes_);
  }

 private:
  std::string bytes_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // Slot 0 is the free entry that heads the table, so size() is the highest object number plus
  // one, as /Size needs.
  std::vector<std::size_t> offsets_{0};
};

}  // namespace

std::string PdfOfDocument(const PrintDocument& document) {
  const std::size_t lines = document.lines.size();
  // Rounds up: 61 lines make (61 + 59) / 60 = 2 pages. An empty document still gets one blank
  // page.
  const std::size_t pages = lines == 0 ? 1 : (lines + kLinesPerPage - 1) / kLinesPerPage;
  // 1 catalog, 2 page tree, 3 font, then a page and its contents for every page.
  PdfWriter pdf;
  pdf.Begin(1);
  pdf.bytes() += "<< /Type /Catalog /Pages 2 0 R >>\n";
  pdf.End();
  pdf.Begin(2);
  pdf.bytes() += "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [";
  // Page p is object 4 + 2p and its contents 5 + 2p; the loop below must number them the same way.
  for (std::size_t p = 0; p < pages; ++p) pdf.bytes() += std::to_string(4 + 2 * p) + " 0 R ";
  pdf.bytes() += "] >>\n";
  pdf.End();
  pdf.Begin(3);
  pdf.bytes() += "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\n";
  pdf.End();
  for (std::size_t p = 0; p < pages; ++p) {
    const int page = static_cast<int>(4 + 2 * p);
    std::string text = "BT\n/F1 10 Tf\n" + std::to_string(kLeading) + " TL\n" + std::to_string(kMargin) +
                       " " + std::to_string(kPageHeight - kMargin) + " Td\n";
    const std::size_t first = p * kLinesPerPage;
    for (std::size_t i = first; i < lines && i < first + kLinesPerPage; ++i) {
      // The ' operator moves down one leading before it shows the text, so the first baseline is
      // 786 - 12 = 774.
      text += "(" + PdfString(document.lines[i]) + ") '\n";
    }
    text += "ET\n";
    pdf.Begin(page);
    pdf.bytes() += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) + " " +
                   std::to_string(kPageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                   std::to_string(page + 1) + " 0 R >>\n";
    pdf.End();
    pdf.Begin(page + 1);
    pdf.bytes() += "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream\n";
    pdf.End();
  }
  return pdf.Finish(1);
}

}  // namespace mxb
