#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mxb {

// Colours as the system writes them: red + 256 * green + 65536 * blue, so 255 is
// pure red and 16711680 pure blue.
using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0;

// The state of one grid (MSFlexGrid...): its size, fixed header rows and columns,
// column widths in twips, cell texts and text colours, and the current cell. The
// widgets only render it.
class GridState {
 public:
  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }
  // A new size keeps the texts of the cells that stay inside it; new cells are empty.
  void Resize(std::int32_t rows, std::int32_t cols);

  std::int32_t fixedRows = 1;
  std::int32_t fixedCols = 1;

  std::string_view Text(std::int32_t r, std::int32_t c) const;
  void SetText(std::int32_t r, std::int32_t c, std::string_view text);

  // 0 means the grid's default width.
  std::int32_t ColumnWidth(std::int32_t c) const;
  void SetColumnWidth(std::int32_t c, std::int32_t twips);

  std::int32_t currentRow = 1;
  std::int32_t currentCol = 1;

  // Bumped by every change, so the widgets know when to repaint.
  std::uint64_t revision = 0;

 private:
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<std::string> texts_;
  std::vector<std::int32_t> widths_;
};

}  // namespace mxb
