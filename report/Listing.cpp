#include "report/Listing.h"

#include <utility>

#include "core/NumberText.h"

namespace mxb {

std::string NumberItem(double x) {
  // Negative zero is not negative: it prints as " 0 ", as its text is "0".
  std::string s(1, x < 0.0 ? '-' : ' ');
  s += WideText(x < 0.0 ? -x : x);
  s += ' ';
  return s;
}

std::string NumberItem(std::int32_t n) {
  std::string s(1, n < 0 ? '-' : ' ');
  s += IntegerText(n < 0 ? -static_cast<std::int64_t>(n) : n);
  s += ' ';
  return s;
}

void Listing::Text(std::string_view text) {
  current_.append(text);
  open_ = true;
}

void Listing::Number(double x) { Text(NumberItem(x)); }

void Listing::Number(std::int32_t n) { Text(NumberItem(n)); }

void Listing::Column() {
  // The print position is the column of the next character: one past the line's length.
  if (current_.size() + 1 > kListingColumn) EndLine();
  current_.append(kListingColumn - 1 - current_.size(), ' ');
  open_ = true;
}

void Listing::EndLine() {
  lines_.Add(current_);
  current_.clear();
  open_ = false;
}

PrintLines Listing::Finish() {
  if (open_) EndLine();
  PrintLines done = std::move(lines_);
  lines_ = PrintLines();
  return done;
}

}  // namespace mxb
