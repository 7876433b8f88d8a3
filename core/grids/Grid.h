#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mxb {

// Colours as the system writes them: red + 256 * green + 65536 * blue, so 255 is
// pure red and 16711680 pure blue.
using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0;
inline constexpr Rgb kRed = 255;
inline constexpr Rgb kBlue = 16711680;

constexpr Rgb RgbOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red + 256 * green + 65536 * blue;
}

// The state of one grid (MSFlexGrid...): its size, fixed header rows and columns,
// column widths in twips, cell texts and text colours, and the current cell. The
// widgets only render it.
//
// A grid may hold millions of cells, nearly all short number texts, so the texts
// live in one character arena and each cell keeps only where its text starts and
// how long it is. A text that grows is appended and its old bytes become garbage;
// the arena is compacted when garbage would make it grow. Colours are rare (the
// eigenvector headers), so only cells with a colour of their own are stored.
class GridState {
 public:
  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }
  // A new size keeps the texts and colours of the cells that stay inside it; new
  // cells are empty. The current cell is moved inside the new size.
  void Resize(std::int32_t rows, std::int32_t cols);

  std::int32_t fixedRows = 1;
  std::int32_t fixedCols = 1;

  bool Contains(std::int32_t r, std::int32_t c) const {
    return r >= 0 && c >= 0 && r < rows_ && c < cols_;
  }
  bool IsFixed(std::int32_t r, std::int32_t c) const { return r < fixedRows || c < fixedCols; }
  bool IsDataCell(std::int32_t r, std::int32_t c) const { return Contains(r, c) && !IsFixed(r, c); }

  // A cell outside the grid reads as empty and ignores writes.
  std::string_view Text(std::int32_t r, std::int32_t c) const;
  void SetText(std::int32_t r, std::int32_t c, std::string_view text);

  // 0 means the grid's default width.
  std::int32_t ColumnWidth(std::int32_t c) const;
  void SetColumnWidth(std::int32_t c, std::int32_t twips);

  // Text colour: a cell's own colour if it has one, else black in fixed cells and
  // the grid's colour for ordinary cells.
  Rgb TextColour(std::int32_t r, std::int32_t c) const;
  void SetCellTextColour(std::int32_t r, std::int32_t c, Rgb colour);
  void SetTextColour(Rgb colour);

  std::int32_t currentRow = 1;
  std::int32_t currentCol = 1;

  // Moved by every change, so the widgets know when to repaint.
  std::uint64_t revision = 0;
  // Moved only by a new size or column width, and by a change to a fixed cell's text
  // or colour: the widgets re-apply widths and header texts only then, so a keystroke
  // into a data cell costs the same in a grid of any shape.
  //
  // Every move takes a value no grid has had before (one counter for all), so a grid
  // built afresh to replace a window's grid never repeats a revision the widgets
  // have seen, whatever its history.
  std::uint64_t widthRevision = 0;
  std::uint64_t fixedRevision = 0;
  // A revision no grid has had yet.
  static std::uint64_t FreshRevision();

  // Bytes held by this grid, its heap storage included.
  std::size_t MemoryBytes() const;

 private:
  struct Cell {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  std::size_t IndexOf(std::int32_t r, std::int32_t c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
  }
  // Makes room for `extra` more bytes at the end of the arena.
  void Reserve(std::size_t extra);
  void Compact(std::size_t capacity);
  void ClampCurrentCell();

  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<Cell> cells_;
  std::vector<char> arena_;
  std::size_t garbage_ = 0;  // arena bytes no cell refers to
  std::vector<std::int32_t> widths_;
  Rgb textColour_ = kBlack;
  std::map<std::pair<std::int32_t, std::int32_t>, Rgb> cellColours_;
};

}  // namespace mxb
