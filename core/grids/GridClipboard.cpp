/*
 * Turns the numbers behind a grid into clipboard text, and pasted text back into typed cells.
 * Copying narrows the selection stored by MSFlexGrid_SelChange to the data cells, fetches each
 * value through NumberAt and writes it with digits that round-trip. Pasting has two stages: the
 * text is split into rows and entries, and the checks on fit, empty entries, number syntax and
 * range all finish before the first cell is written. That order is what lets a refused block leave
 * the grid untouched.
 */
#include "core/grids/GridClipboard.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/NumberText.h"

namespace mxb {

namespace {

// The number grid cell (r, c) of window f shows, read from the slot's numbers rather
// than the cell text, which may be rounded to single precision.
std::optional<double> NumberAt(const Core& core, FrameId f, std::int32_t r, std::int32_t c) {
  const Workbench& wb = core.wb;
  auto entry = [](const Matrix& m, std::int32_t i, std::int32_t j) -> std::optional<double> {
    if (i < 1 || j < 1 || i > m.rows() || j > m.cols()) return std::nullopt;
    return m(i, j);
  };
  const EigenResult& e = wb.eigen;
  switch (f) {
    case FrameId::Solution:
      // Column 1 holds the numbers and there is no header row, so grid row 0 shows entry 1.
      return c == 1 ? entry(wb.slot(f).data, r + 1, 1) : std::nullopt;
    case FrameId::Exchanges:
      return c == 0 ? entry(wb.slot(f).data, r + 1, 1) : std::nullopt;
    case FrameId::Eigenvalues:
      if (c != 1 || r + 1 > e.foundCount) return std::nullopt;
      return entry(e.eigenvalues, r + 1, 1);
    case FrameId::Eigenvectors: {
      // Row 0 holds the eigenvalues, row 1 the positions; the components follow. A
      // vector that did not converge is not shown, so it is not copied either.
      if (r < 2 || c < 1 || c > e.foundCount || r - 1 > e.order) return std::nullopt;
      const std::optional<double> status = entry(e.statuses, c, 1);
      if (!status || *status != 0.0) return std::nullopt;
      return entry(e.eigenvectors, r - 1, c);
    }
    // Here cell and entry share their indices. Row 0 and column 0 fall outside the 1-based range
    // and give no number.
    default: return entry(wb.slot(f).data, r, c);
  }
}

// The data cells of the grid, or none when it has none.
std::optional<CellRange> DataCells(const GridState& g) {
  // Bottom and right are inclusive, so a grid of one row that is also fixed has top 1 and bottom 0
  // and counts as having no data cells.
  const CellRange all{g.fixedRows, g.fixedCols, g.rows() - 1, g.cols() - 1};
  if (all.bottom < all.top || all.right < all.left) return std::nullopt;
  return all;
}

std::optional<CellRange> Intersect(const CellRange& a, const CellRange& b) {
  const CellRange r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                    std::min(a.right, b.right)};
  if (r.bottom < r.top || r.right < r.left) return std::nullopt;
  return r;
}

// The shortest digits that read back to the same double, with a period.
std::string ShortestText(double x) {
  // The longest shortest-form double takes 24 characters (sign, 17 digits, period, e-308), so the
  // buffer cannot run out and the error code needs no check.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// How the person names a cell of window f in a message: "A(2,3)".
std::string CellName(FrameId f, std::int32_t r, std::int32_t c) {
  // Only the closing parenthesis is added here; the opening one has to come with the prefix.
  return std::string(HintPrefix(f)) + IntegerText(r) + "," + IntegerText(c) + ")";
}

std::string_view MatrixName(FrameId f) {
  switch (f) {
    case FrameId::A: return "matrix A";
    case FrameId::B: return "matrix B";
    case FrameId::Created: return "the special matrix";
    case FrameId::System: return "the system";
    default: return Info(f).frameCaption;
  }
}

void Refuse(Core& core, const std::string& text) {
  ShowOkMessage(core.desktop, text + " Nothing was pasted.", MessageIcon::Critical);
}

// The lines are views into `text`, which must outlive them. "\r\n" counts as one break, and a text
// that ends in a break yields a last empty line, which SplitBlock drops.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The entries of one line: split at `separator`, or at runs of blanks when it is 0.
std::vector<std::string> Fields(std::string_view line, char separator) {
  std::vector<std::string> fields;
  if (separator == 0) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      if (i > start) fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
  }
  std::size_t start = 0;
  // The loop runs one step past the last character so that the end of the line closes the last
  // entry. Neighbouring separators give an empty entry, "1;;2" being "1", "" and "2", which lets
  // PasteText name the gap; runs of blanks never do.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != separator) continue;
    fields.emplace_back(Trimmed(line.substr(start, i - start)));
    start = i + 1;
  }
  return fields;
}

// A whole number text as a person types one: sign, digits with at most one period,
// an exponent with its own sign and digits.
bool IsNumberText(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the period are enough, so "5." and ".5" pass while "." and "+" fail.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over fails the text, so "1 2" and "0x10" are not numbers.
  return i == s.size();
}

// A pasted block's rows of entries, blank lines around it dropped, and its entry
// separator: the first of tab, semicolon and comma that it uses anywhere (0: blanks).
struct SplitText {
  std::vector<std::vector<std::string>> rows;
  char separator = 0;
};

SplitText SplitBlock(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  while (!lines.empty() && IsBlankLine(lines.back())) lines.pop_back();
  while (!lines.empty() && IsBlankLine(lines.front())) lines.erase(lines.begin());

  SplitText split;
  // The comma comes last because it may be a decimal sign: "1,5;2,5" splits at the semicolon into
  // two entries. With blanks as the only other separator the comma wins, so "1,5 2,5" becomes "1",
  // "5 2" and "5", and PasteText refuses it for "5 2".
  for (char candidate : {'\t', ';', ','}) {
    const bool used = std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
      return line.find(candidate) != std::string_view::npos;
    });
    if (used) {
      split.separator = candidate;
      break;
    }
  }
  split.rows.reserve(lines.size());
  // Fields copies the entries into strings, so the result no longer depends on the pasted text and
  // PasteText can edit them in place.
  for (std::string_view line : lines) split.rows.push_back(Fields(line, split.separator));
  return split;
}

std::string Quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  q += s.substr(0, kShown);
  if (s.size() > kShown) q += "...";
  q += '"';
  return q;
}

}  // namespace

void MSFlexGrid_SelChange(Core& core, FrameId f, std::optional<CellRange> range) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr) return;
  const std::optional<CellRange> data = DataCells(w->grid);
  // The range is cut to the data cells before the single-cell test, so a drag over a header and
  // one data cell also ends as no selection.
  w->selection = range && data ? Intersect(*range, *data) : std::nullopt;
  // A click selects the one cell it lands on; that is no choice of cells to copy.
  if (w->selection && w->selection->top == w->selection->bottom &&
      w->selection->left == w->selection->right) {
    w->selection.reset();
  }
}

std::string CopyText(const Core& core, FrameId f, CopyForm form) {
  const GridWindow* w = core.grids.Find(f);
  if (w == nullptr) return {};
  const std::optional<CellRange> data = DataCells(w->grid);
  if (!data) return {};
  // The grid may have changed size since the selection was stored, so it is cut to the present
  // data cells again. If nothing of it remains, the whole matrix is copied.
  std::optional<CellRange> range = w->selection ? Intersect(*w->selection, *data) : std::nullopt;
  if (!range) range = data;

  std::string text;
  if (form == CopyForm::LaTeX) text += "\\begin{bmatrix}\n";
  if (form == CopyForm::ArrayLiteral) text += '[';
  for (std::int32_t r = range->top; r <= range->bottom; ++r) {
    // LaTeX and the array literal put their row separator between rows only, giving "[1 2; 3 4]",
    // whereas the tab form ends each row, the last included, with a newline.
    if (r > range->top) {
      if (form == CopyForm::LaTeX) text += " \\\\\n";
      if (form == CopyForm::ArrayLiteral) text += "; ";
    }
    for (std::int32_t c = range->left; c <= range->right; ++c) {
      // The separator depends on the position and not on whether a number follows, so an empty
      // cell still holds its column.
      if (c > range->left) text += form == CopyForm::Tabs ? "\t" : form == CopyForm::LaTeX ? " & " : " ";
      const std::optional<double> x = NumberAt(core, f, r, c);
      if (x) {
        text += ShortestText(*x);
      } else if (form == CopyForm::ArrayLiteral) {
        text += "NaN";
      }
    }
    if (form == CopyForm::Tabs) text += '\n';
  }
  if (form == CopyForm::LaTeX) text += "\n\\end{bmatrix}\n";
  if (form == CopyForm::ArrayLiteral) text += ']';
  return text;
}

void CopyCells(Core& core, FrameId f, CopyForm form) {
  const std::string text = CopyText(core, f, form);
  // With no window or no data cells the clipboard keeps what it had.
  if (!text.empty()) core.desktop.SetClipboardText(text);
}

// PasteText compares this source text to name the step "Paste" rather than "Drop", so the two must
// stay the same.
void PasteCells(Core& core, FrameId f) { PasteText(core, f, core.desktop.ClipboardText(), "the clipboard"); }

bool PasteText(Core& core, FrameId f, std::string_view text, std::string_view source) {
  if (KindOf(f) != GridKind::Editable) return false;
  GridWindow& w = core.grids.Get(f);
  const std::optional<CellRange> data = DataCells(w.grid);

  auto [block, separator] = SplitBlock(text);
  if (block.empty() || !data) {
    Refuse(core, "There are no numbers to paste: " + std::string(source) + " holds none.");
    return false;
  }

  // The block must fit inside the matrix from the current cell.
  std::int32_t top = w.grid.currentRow;
  std::int32_t left = w.grid.currentCol;
  // When the current cell is a header or lies outside the grid, the block goes in from the first
  // data cell.
  if (!w.grid.IsDataCell(top, left)) {
    top = data->top;
    left = data->left;
  }
  const std::int32_t rows = data->bottom - data->top + 1;
  const std::int32_t cols = data->right - data->left + 1;
  const std::string shape = "; " + std::string(MatrixName(f)) + " has " + IntegerText(rows) +
                            (rows == 1 ? " row and " : " rows and ") + IntegerText(cols) +
                            (cols == 1 ? " column." : " columns.");
  for (std::size_t i = 0; i < block.size(); ++i) {
    // The sums are made in 64 bits, so a huge block cannot wrap round and seem to fit.
    const std::int64_t r = top + static_cast<std::int64_t>(i);
    const std::int64_t width = static_cast<std::int64_t>(block[i].size());
    std::int64_t outside = 0;  // 1-based column of the block that falls outside, or 0
    if (r > data->bottom) {
      outside = 1;
    } else if (left + width - 1 > data->right) {
      // This is the first entry past the right edge: with left 2, right 3 and a row of 3 entries,
      // 2 + 3 - 1 = 4 exceeds 3, and 3 - 2 + 2 = 3 names the third entry.
      outside = data->right - left + 2;
    }
    // A row without entries passes here and is refused as empty by the next loop.
    if (outside != 0 && width > 0) {
      Refuse(core, "Row " + IntegerText(static_cast<std::int64_t>(i) + 1) + ", column " +
                       IntegerText(outside) + " of the pasted block falls outside " +
                       std::string(MatrixName(f)) + " when the block is pasted at " +
                       CellName(f, top, left) + shape);
      return false;
    }
  }

  // Every entry must be a number, written with either decimal separator.
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i].empty()) {
      Refuse(core, "Row " + IntegerText(static_cast<std::int64_t>(i) + 1) +
                       " of the pasted block is empty.");
      return false;
    }
    for (std::size_t j = 0; j < block[i].size(); ++j) {
      std::string& entry = block[i][j];
      // The change is made in the block itself, since this is the text written to the cell later:
      // "1,5" goes in as "1.5". "1,234.5" turns into "1.234.5" and is refused for its second
      // period.
      if (separator != ',') std::replace(entry.begin(), entry.end(), ',', '.');
      const std::string where = "Row " + IntegerText(static_cast<std::int64_t>(i) + 1) + ", column " +
                                IntegerText(static_cast<std::int64_t>(j) + 1) + " of the pasted block";
      if (!IsNumberText(entry)) {
        Refuse(core, where + (entry.empty() ? " is empty." : " is not a number: " + Quoted(entry) + "."));
        return false;
      }
      // The syntax is already known to be right at this point, so an entry without a value is
      // reported as out of range.
      if (!LeadingNumber(entry)) {
        Refuse(core, where + ", " + entry + ", is beyond the range of the numbers a matrix holds.");
        return false;
      }
    }
  }

  // The editor would otherwise write its old text over a pasted cell when it closes.
  w.HideEditor();
  // This object lives until the function returns, so it spans all the writes below. It is made
  // only after the last check, so a refused block never starts a step.
  const GatherCells step(core, f, source == "the clipboard" ? "Paste" : "Drop");
  for (std::size_t i = 0; i < block.size(); ++i) {
    for (std::size_t j = 0; j < block[i].size(); ++j) {
      // The narrowing casts lose nothing, because the fit check has already bounded both indices
      // by the grid's data cells.
      WriteTypedCell(core, f, top + static_cast<std::int32_t>(i), left + static_cast<std::int32_t>(j),
                     block[i][j]);
    }
  }
  return true;
}

// Entries are counted but not checked, so "a b" gives 1 row by 2 even though PasteText would
// refuse it. Rows of unequal length report the longest.
std::optional<std::pair<std::int32_t, std::int32_t>> BlockShape(std::string_view text) {
  const SplitText split = SplitBlock(text);
  if (split.rows.empty()) return std::nullopt;
  std::size_t widest = 0;
  for (const auto& row : split.rows) widest = std::max(widest, row.size());
  // The limit of 2^30 keeps both counts well inside a 32-bit signed integer.
  constexpr std::size_t kMost = 1u << 30;
  if (widest == 0 || widest > kMost || split.rows.size() > kMost) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(split.rows.size()), static_cast<std::int32_t>(widest)};
}

void CopyResultsLines(Core& core, const std::vector<int>& rows) {
  const std::vector<std::string>& lines = core.results.lines;
  std::string text;
  auto add = [&](std::size_t i) {
    // Indices outside the results are skipped without an error, so a list that reaches past the
    // last line still copies the lines that exist.
    if (i >= lines.size()) return;
    text += lines[i];
    text += '\n';
  };
  if (rows.empty()) {
    for (std::size_t i = 0; i < lines.size(); ++i) add(i);
  } else {
    for (int r : rows) {
      if (r >= 0) add(static_cast<std::size_t>(r));
    }
  }
  if (!text.empty()) core.desktop.SetClipboardText(text);
}

}  // namespace mxb
