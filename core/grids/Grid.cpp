/*
 * Keeps a grid's cells sparse: a read looks for a stored text first, then searches the number
 * spans from the newest back and formats the matrix entry it finds. Resizing and filling drop what
 * falls outside or is covered, so stored texts, colours and spans stay within the grid's bounds.
 * Changes take values from one process-wide counter into the revision fields, by which a renderer
 * learns what to redo. A span borrows the caller's matrix by pointer until KeepNumbersOf swaps in
 * a shared copy, so that call must come before the matrix is given other numbers.
 */
#include "core/grids/Grid.h"

#include <algorithm>
#include <atomic>

#include "core/NumberText.h"
#include "numeric/Matrix.h"

namespace mxb {

namespace {

// An axis without cells (high is -1) gives 0. Otherwise low is first lowered to high, since
// std::clamp requires low <= high: one row that is also fixed has low 1 and high 0, and yields 0.
std::int32_t Clamped(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (high < 0) return 0;
  return std::clamp(value, std::min(low, high), high);
}

bool Inside(const GridState::NumberSpan& s, std::int32_t r, std::int32_t c) {
  return r >= s.top && c >= s.left && r - s.top < s.rows && c - s.left < s.cols;
}

}  // namespace

void GridState::Resize(std::int32_t rows, std::int32_t cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // An unchanged size skips the pruning, but the clamp and the new revisions below still run, so a
  // change made to fixedRows or fixedCols beforehand takes effect.
  if (rows != rows_ || cols != cols_) {
    rows_ = rows;
    cols_ = cols;
    // Contains reads rows_ and cols_, so they must already hold the new size. The shift and mask
    // undo Key: row in the high half, column in the low half.
    std::erase_if(texts_, [&](const auto& entry) {
      return !Contains(static_cast<std::int32_t>(entry.first >> 32),
                       static_cast<std::int32_t>(entry.first & 0xFFFFFFFFu));
    });
    // Spans are clipped, so cells dropped by a smaller size do not come back when it
    // grows again.
    for (Span& s : spans_) {
      // A span at top 1 with 5 rows keeps min(5, 4 - 1) = 3 of them when the grid shrinks to 4
      // rows. One that starts beyond the new edge gets 0 and is erased below.
      s.at.rows = std::max(0, std::min(s.at.rows, rows - s.at.top));
      s.at.cols = std::max(0, std::min(s.at.cols, cols - s.at.left));
    }
    std::erase_if(spans_, [](const Span& s) { return s.at.rows == 0 || s.at.cols == 0; });
    widths_.resize(static_cast<std::size_t>(cols), 0);
    std::erase_if(cellColours_, [&](const auto& entry) { return !Contains(entry.first.first, entry.first.second); });
  }
  ClampCurrentCell();
  revision = FreshRevision();
  widthRevision = FreshRevision();
  fixedRevision = FreshRevision();
}

std::uint64_t GridState::FreshRevision() {
  // Relaxed order is enough because only the uniqueness of the values matters. The first value is
  // 1, so 0 stays the mark of a grid that has not changed yet.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GridState::ClampCurrentCell() {
  currentRow = Clamped(currentRow, fixedRows, rows_ - 1);
  currentCol = Clamped(currentCol, fixedCols, cols_ - 1);
}

// The newest span that claims the cell decides, even when its answer is nullptr: a span whose
// matrix changed shape hides older spans instead of letting them show through. Only a column
// flagged false passes the search on.
const double* GridState::EntryOf(std::int32_t r, std::int32_t c) const {
  for (auto s = spans_.rbegin(); s != spans_.rend(); ++s) {
    const NumberSpan& at = s->at;
    if (!Inside(at, r, c)) continue;
    const std::int32_t k = r - at.top;
    const std::int32_t l = c - at.left;
    if (!at.columns.empty() && !at.columns[static_cast<std::size_t>(l)]) continue;
    const Matrix& m = *s->matrix;
    if (m.rows() != s->matrixRows || m.cols() != s->matrixCols) return nullptr;
    const std::int32_t i = at.firstRow + (at.transposed ? l : k);
    const std::int32_t j = at.firstCol + (at.transposed ? k : l);
    if (i < 1 || j < 1 || i > m.rows() || j > m.cols()) return nullptr;
    // The 1-based entry becomes a row-major offset: entry (2,3) of a matrix with 4 columns is at 1
    // * 4 + 2 = 6.
    return m.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.cols()) +
           static_cast<std::size_t>(j - 1);
  }
  return nullptr;
}

std::string GridState::CellText(std::int32_t r, std::int32_t c) const {
  if (!Contains(r, c)) return {};
  if (!texts_.empty()) {
    // An own text that is empty still wins, so a cell set to "" stays blank over a span until
    // ClearOwnText removes it.
    if (auto it = texts_.find(Key(r, c)); it != texts_.end()) return it->second;
  }
  if (const double* x = EntryOf(r, c)) return numbersWide ? WideText(*x) : NarrowText(*x);
  return {};
}

bool GridState::HasOwnText(std::int32_t r, std::int32_t c) const { return texts_.contains(Key(r, c)); }

void GridState::ClearOwnText(std::int32_t r, std::int32_t c) {
  if (texts_.erase(Key(r, c)) == 0) return;
  revision = FreshRevision();
  if (IsFixed(r, c)) fixedRevision = FreshRevision();
}

void GridState::SetText(std::int32_t r, std::int32_t c, std::string_view text) {
  if (!Contains(r, c)) return;
  // The text may be another cell's: nodes never move, and assign copes with a text
  // that is (part of) the cell's own.
  texts_[Key(r, c)].assign(text);
  revision = FreshRevision();
  if (IsFixed(r, c)) fixedRevision = FreshRevision();
}

void GridState::ShowNumbers(const Matrix& m, NumberSpan span) {
  span.rows = std::max(0, std::min(span.rows, rows_ - span.top));
  span.cols = std::max(0, std::min(span.cols, cols_ - span.left));
  if (span.top < 0 || span.left < 0 || span.rows == 0 || span.cols == 0) return;
  // Flags missing for the clipped width count as false, so those columns keep what they showed.
  if (!span.columns.empty()) span.columns.resize(static_cast<std::size_t>(span.cols), false);
  const bool all = span.columns.empty();
  // The cells shown lose their own texts, as a fill that writes every cell would.
  if (!texts_.empty()) {
    std::erase_if(texts_, [&](const auto& entry) {
      const auto r = static_cast<std::int32_t>(entry.first >> 32);
      const auto c = static_cast<std::int32_t>(entry.first & 0xFFFFFFFFu);
      return Inside(span, r, c) && (all || span.columns[static_cast<std::size_t>(c - span.left)]);
    });
  }
  // Spans this one covers whole show nothing any more.
  if (all) {
    // Without this, repeated fills of the same rectangle would pile up spans. A fill with column
    // flags removes none, since older spans may still show through its unflagged columns.
    std::erase_if(spans_, [&](const Span& s) {
      return s.at.top >= span.top && s.at.left >= span.left && s.at.top + s.at.rows <= span.top + span.rows &&
             s.at.left + s.at.cols <= span.left + span.cols;
    });
  }
  const bool touchesFixed = span.top < fixedRows || span.left < fixedCols;
  spans_.push_back(Span{&m, nullptr, m.rows(), m.cols(), std::move(span)});
  revision = FreshRevision();
  if (touchesFixed) fixedRevision = FreshRevision();
}

void GridState::KeepNumbersOf(const Matrix& m) {
  std::shared_ptr<const Matrix> copy;
  for (Span& s : spans_) {
    if (s.matrix != &m || s.kept) continue;
    // A span that already shows nothing (its matrix changed shape since) stays so.
    if (m.rows() != s.matrixRows || m.cols() != s.matrixCols) continue;
    // The copy is made at the first span that needs it and shared by the others. No revision
    // moves, because the cells read the same as before.
    if (!copy) copy = std::make_shared<const Matrix>(m);
    s.kept = copy;
    s.matrix = copy.get();
  }
}

void GridState::SetNumbersWide(bool wide) {
  if (wide == numbersWide) return;
  numbersWide = wide;
  revision = FreshRevision();
  for (const Span& s : spans_) {
    if (s.at.top < fixedRows || s.at.left < fixedCols) fixedRevision = FreshRevision();
  }
}

std::int32_t GridState::ColumnWidth(std::int32_t c) const {
  if (c < 0 || c >= cols_) return 0;
  return widths_[static_cast<std::size_t>(c)];
}

void GridState::SetColumnWidth(std::int32_t c, std::int32_t twips) {
  if (c < 0 || c >= cols_) return;
  std::int32_t& width = widths_[static_cast<std::size_t>(c)];
  if (width != twips) widthRevision = FreshRevision();
  width = twips;
  revision = FreshRevision();
}

Rgb GridState::TextColour(std::int32_t r, std::int32_t c) const {
  if (auto it = cellColours_.find({r, c}); it != cellColours_.end()) return it->second;
  return IsFixed(r, c) ? kBlack : textColour_;
}

void GridState::SetCellTextColour(std::int32_t r, std::int32_t c, Rgb colour) {
  if (!Contains(r, c)) return;
  cellColours_[{r, c}] = colour;
  revision = FreshRevision();
  if (IsFixed(r, c)) fixedRevision = FreshRevision();
}

void GridState::SetTextColour(Rgb colour) {
  textColour_ = colour;
  // fixedRevision stays, since fixed cells do not use this colour.
  revision = FreshRevision();
}

std::size_t GridState::MemoryBytes() const {
  // A map node holds its key, value and three links with a colour flag; a hash node
  // its key, value and one link, plus a bucket.
  constexpr std::size_t kColourNode = sizeof(std::pair<std::int32_t, std::int32_t>) + sizeof(Rgb) + 4 * sizeof(void*);
  constexpr std::size_t kTextNode = sizeof(std::uint64_t) + sizeof(std::string) + 2 * sizeof(void*);
  std::size_t bytes = sizeof(*this) + texts_.bucket_count() * sizeof(void*) + texts_.size() * kTextNode +
                      spans_.capacity() * sizeof(Span) + widths_.capacity() * sizeof(std::int32_t) +
                      cellColours_.size() * kColourNode;
  for (const auto& [key, text] : texts_) {
    // Up to 15 characters are taken to sit inside the std::string object, which kTextNode already
    // counts.
    if (text.capacity() > 15) bytes += text.capacity() + 1;
  }
  for (const Span& s : spans_) {
    bytes += s.at.columns.capacity() / 8;
    if (s.kept) bytes += sizeof(Matrix) + static_cast<std::size_t>(s.kept->rows()) * static_cast<std::size_t>(s.kept->cols()) * sizeof(double);
  }
  return bytes;
}

}  // namespace mxb
