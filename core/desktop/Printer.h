#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mxb {

// The lines of one print document, in the order they go onto the pages. A listing of
// a 4096 by 4096 matrix has about seventeen million lines, so they share one text
// buffer instead of being a string each.
class PrintLines {
 public:
  void Add(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // Every line, in order; for tests and small documents.
  std::vector<std::string> All() const;

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // one past the last character of each line
};

// A document as it goes out: its lines and the font they are printed in.
struct PrintDocument {
  PrintLines lines;
  std::string fontName;
};

// What became of a document sent out: printed (or saved), or the reason it was not,
// as a phrase that completes "The listing could not be printed: ...".
struct PrintOutcome {
  bool done = false;
  std::string problem;

  static PrintOutcome Done() { return {true, {}}; }
  static PrintOutcome Failed(std::string why) { return {false, std::move(why)}; }
};

// The default printer. The Qt side prints with Qt's print support and lays out the
// pages itself: a fixed-pitch font, pages filled from the top, a new page when one is
// full. The same layout also goes into a PDF file, for the many users who have no
// printer attached.
class Printer {
 public:
  virtual ~Printer() = default;

  // Whether there is a default printer to print on.
  virtual bool HasDefaultPrinter() = 0;

  // The printer's font name. It stays as set from one document to the next; only its
  // name is ever changed, never its size.
  virtual std::string FontName() = 0;
  virtual void SetFontName(std::string_view name) = 0;

  // Prints the document on the default printer without a dialog; when it returns
  // done, the document has been ended and its pages handed to the print system.
  virtual PrintOutcome Print(const PrintDocument& document) = 0;

  // Writes the document as a PDF file at path, page by page as Print lays it out. The
  // file that was there before is replaced only when the new one is complete.
  virtual PrintOutcome SaveAsPdf(const PrintDocument& document, const std::string& path) = 0;
};

}  // namespace mxb
