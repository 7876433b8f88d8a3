#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
// A grid may hold millions of cells, nearly all showing an entry of a matrix the
// workbench holds anyway. Such cells keep no text: a fill marks a rectangle of cells
// as showing the entries of a matrix (a number span), and the narrow or wide text of
// an entry is made only when the cell is read, painted, copied or saved. Only cells
// with a text of their own (typed, pasted, headers, labels) store it, keyed by row
// and column, so publishing a result costs its shape and a grid's memory is its
// headers plus what was typed. A text of its own wins over a span, and a span
// written later takes back the cells it covers. Colours are rare (the eigenvector
// headers), so only cells with a colour of their own are stored.
class Matrix;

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

  // The text cell (r, c) shows: its own text, else its entry's narrow or wide text
  // (by numbersWide), else empty. A cell outside the grid reads as empty and ignores
  // writes.
  std::string CellText(std::int32_t r, std::int32_t c) const;
  // Gives the cell a text of its own.
  void SetText(std::int32_t r, std::int32_t c, std::string_view text);
  bool HasOwnText(std::int32_t r, std::int32_t c) const;
  // The cell's own text goes: it shows its entry again where a fill marked it, or
  // nothing. The undo of a typed cell puts a filled cell back so.
  void ClearOwnText(std::int32_t r, std::int32_t c);

  // A rectangle of cells that show entries of a matrix. Cell (top + k, left + l)
  // shows entry (firstRow + k, firstCol + l), or (firstRow + l, firstCol + k) when
  // transposed (a list laid along a row). Columns whose flag in `columns` is false
  // keep what they showed; an empty `columns` shows them all.
  struct NumberSpan {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t firstRow = 1;
    std::int32_t firstCol = 1;
    bool transposed = false;
    std::vector<bool> columns;
  };
  // The matrix is the workbench's own: the grid keeps where it is, not a copy, and
  // reads it whenever a cell is read, so whoever gives it other numbers without a
  // fill calls KeepNumbersOf first. A matrix of another shape since reads as empty
  // cells, never out of its bounds. The span is clipped to the grid; the cells it
  // shows lose their own texts.
  void ShowNumbers(const Matrix& m, NumberSpan span);
  // Before m is given other numbers while the grid stays as it is (no fill follows),
  // the spans that show m take a copy of its present entries, so their cells keep
  // their texts whatever becomes of m.
  void KeepNumbersOf(const Matrix& m);
  // Narrow or wide texts for every cell that shows an entry.
  bool numbersWide = false;
  void SetNumbersWide(bool wide);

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

  // Bytes held by this grid, its heap storage included (not the matrices it shows).
  std::size_t MemoryBytes() const;

 private:
  struct Span {
    const Matrix* matrix = nullptr;
    std::shared_ptr<const Matrix> kept;  // the span's own copy, when it has one
    // The matrix's shape when shown: a matrix of another shape since shows nothing,
    // so no cell reads outside it.
    std::int32_t matrixRows = 0;
    std::int32_t matrixCols = 0;
    NumberSpan at;
  };
  static std::uint64_t Key(std::int32_t r, std::int32_t c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r)) << 32) | static_cast<std::uint32_t>(c);
  }
  // The entry cell (r, c) shows, if any.
  const double* EntryOf(std::int32_t r, std::int32_t c) const;
  void ClampCurrentCell();

  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::unordered_map<std::uint64_t, std::string> texts_;
  std::vector<Span> spans_;  // later spans first in precedence
  std::vector<std::int32_t> widths_;
  Rgb textColour_ = kBlack;
  std::map<std::pair<std::int32_t, std::int32_t>, Rgb> cellColours_;
};

}  // namespace mxb
