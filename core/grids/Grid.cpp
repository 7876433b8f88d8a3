#include "core/grids/Grid.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace mxb {

namespace {

// Offsets are 32-bit: the arena may hold 4 GiB of text, far more than the largest
// matrix grid of short number texts needs.
constexpr std::size_t kMaxArena = std::numeric_limits<std::uint32_t>::max();

std::int32_t Clamped(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (high < 0) return 0;
  return std::clamp(value, std::min(low, high), high);
}

}  // namespace

void GridState::Resize(std::int32_t rows, std::int32_t cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows != rows_ || cols != cols_) {
    std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::size_t kept = 0;
    const std::int32_t keptRows = std::min(rows, rows_);
    const std::int32_t keptCols = std::min(cols, cols_);
    for (std::int32_t r = 0; r < keptRows; ++r) {
      for (std::int32_t c = 0; c < keptCols; ++c) {
        const Cell cell = cells_[IndexOf(r, c)];
        cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] = cell;
        kept += cell.length;
      }
    }
    cells_ = std::move(cells);
    garbage_ = arena_.size() - kept;
    rows_ = rows;
    cols_ = cols;
    // A grid shaped much smaller gives its text back instead of keeping it as garbage.
    if (garbage_ > kept) Compact(kept + kept / 2);
    widths_.resize(static_cast<std::size_t>(cols), 0);
    std::erase_if(cellColours_, [&](const auto& entry) { return !Contains(entry.first.first, entry.first.second); });
  }
  ClampCurrentCell();
  revision = FreshRevision();
  widthRevision = FreshRevision();
  fixedRevision = FreshRevision();
}

std::uint64_t GridState::FreshRevision() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GridState::ClampCurrentCell() {
  currentRow = Clamped(currentRow, fixedRows, rows_ - 1);
  currentCol = Clamped(currentCol, fixedCols, cols_ - 1);
}

std::string_view GridState::Text(std::int32_t r, std::int32_t c) const {
  if (!Contains(r, c)) return {};
  const Cell cell = cells_[IndexOf(r, c)];
  if (cell.length == 0) return {};
  return {arena_.data() + cell.offset, cell.length};
}

void GridState::SetText(std::int32_t r, std::int32_t c, std::string_view text) {
  if (!Contains(r, c)) return;
  // The text may be another cell's, that is inside the arena that is about to move.
  std::string copy;
  if (!text.empty() && !arena_.empty() && text.data() >= arena_.data() &&
      text.data() < arena_.data() + arena_.size()) {
    copy.assign(text);
    text = copy;
  }
  const std::size_t n = text.size();
  Cell& cell = cells_[IndexOf(r, c)];
  if (n <= cell.length) {
    // Number texts are rewritten in place whenever the new one is no longer.
    if (n > 0) std::memcpy(arena_.data() + cell.offset, text.data(), n);
    garbage_ += cell.length - n;
    cell.length = static_cast<std::uint32_t>(n);
  } else {
    garbage_ += cell.length;
    cell.length = 0;
    Reserve(n);
    if (arena_.size() + n <= kMaxArena) {
      cell.offset = static_cast<std::uint32_t>(arena_.size());
      arena_.insert(arena_.end(), text.begin(), text.end());
      cell.length = static_cast<std::uint32_t>(n);
    }
  }
  revision = FreshRevision();
  if (IsFixed(r, c)) fixedRevision = FreshRevision();
}

void GridState::Reserve(std::size_t extra) {
  const std::size_t size = arena_.size();
  if (size + extra <= arena_.capacity()) return;
  const std::size_t live = size - garbage_;
  if (garbage_ >= live) {
    const std::size_t needed = live + extra;
    Compact(needed + needed / 2);
    return;
  }
  arena_.reserve(std::max(size + extra, size + size / 2));
}

void GridState::Compact(std::size_t capacity) {
  std::vector<char> arena;
  arena.reserve(capacity);
  for (Cell& cell : cells_) {
    if (cell.length == 0) continue;
    const char* from = arena_.data() + cell.offset;
    cell.offset = static_cast<std::uint32_t>(arena.size());
    arena.insert(arena.end(), from, from + cell.length);
  }
  arena_ = std::move(arena);
  garbage_ = 0;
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
  revision = FreshRevision();
}

std::size_t GridState::MemoryBytes() const {
  // A map node holds its key, value and three links with a colour flag.
  constexpr std::size_t kColourNode = sizeof(std::pair<std::int32_t, std::int32_t>) + sizeof(Rgb) + 4 * sizeof(void*);
  return sizeof(*this) + cells_.capacity() * sizeof(Cell) + arena_.capacity() +
         widths_.capacity() * sizeof(std::int32_t) + cellColours_.size() * kColourNode;
}

}  // namespace mxb
