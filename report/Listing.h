#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/desktop/Printer.h"

namespace mxb {

// The column that a column item moves to, counted from 1.
inline constexpr std::size_t kListingColumn = 40;

// A print document being written line by line. Items are written one after another
// with nothing between them; a line is ended explicitly, so an item written after an
// open line continues it (the eigenvalue line does that, with its status box beside).
class Listing {
 public:
  // A text item, as it stands.
  void Text(std::string_view text);
  // A number item: a blank when the number is not negative (a minus sign when it is),
  // its digits with at most 15 significant digits, then one blank.
  void Number(double x);
  void Number(std::int32_t n);
  // A column item: on to column 40 of this line, or of the next line when the print
  // position is already beyond it.
  void Column();
  // Ends the line; a line with no items is an empty line.
  void EndLine();

  // Ends an open line and hands the lines over; the listing starts empty again.
  PrintLines Finish();

  // The lines ended so far.
  const PrintLines& lines() const { return lines_; }

 private:
  PrintLines lines_;
  std::string current_;
  bool open_ = false;  // the current line has items
};

// The text of a number item.
std::string NumberItem(double x);
std::string NumberItem(std::int32_t n);

}  // namespace mxb
