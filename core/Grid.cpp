/*
 * Keeps a grid's cell texts row by row in one vector, so cell (r, c) sits at r * cols + c, counted
 * from 0. Resizing and both setters raise the revision.
 */
#include "core/Grid.h"

namespace mxb {

void GridState::Resize(std::int32_t rows, std::int32_t cols) {
  std::vector<std::string> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (std::int32_t r = 0; r < rows && r < rows_; ++r) {
    for (std::int32_t c = 0; c < cols && c < cols_; ++c) {
      // The column count sets the stride, so kept texts change place: from 2 by 3 to 3 by 2, cell
      // (1, 1) goes from index 4 to 3.
      texts[static_cast<std::size_t>(r) * cols + c] =
          std::move(texts_[static_cast<std::size_t>(r) * cols_ + c]);
    }
  }
  texts_ = std::move(texts);
  widths_.resize(static_cast<std::size_t>(cols), 0);
  rows_ = rows;
  cols_ = cols;
  ++revision;
}

// The view points into the stored text, so a later SetText or Resize can invalidate it.
std::string_view GridState::Text(std::int32_t r, std::int32_t c) const {
  return texts_[static_cast<std::size_t>(r) * cols_ + c];
}

void GridState::SetText(std::int32_t r, std::int32_t c, std::string_view text) {
  texts_[static_cast<std::size_t>(r) * cols_ + c] = std::string(text);
  ++revision;
}

std::int32_t GridState::ColumnWidth(std::int32_t c) const { return widths_[static_cast<std::size_t>(c)]; }

void GridState::SetColumnWidth(std::int32_t c, std::int32_t twips) {
  widths_[static_cast<std::size_t>(c)] = twips;
  ++revision;
}

}  // namespace mxb
