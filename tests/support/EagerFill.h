#pragma once

// The grid fill as it once was: every data cell's text written out when the result is
// published. Tests keep it as the reference for the texts the grids make when read.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Core.h"
#include "core/NumberText.h"

namespace mxb::test {

// Every cell's text of one grid, row by row, as an eager fill left it; edits are
// applied to it as they are applied to the grid.
class EagerGrid {
 public:
  // The texts right after slot f's grid was filled: the grid's own texts (headers,
  // labels and what was typed where no number lands), with every number the fill
  // writes overwriting its cell.
  static EagerGrid Filled(const Core& core, FrameId f) {
    const GridState& g = core.grids.Find(f)->grid;
    EagerGrid e;
    e.rows_ = g.rows();
    e.cols_ = g.cols();
    e.texts_.resize(static_cast<std::size_t>(e.rows_) * static_cast<std::size_t>(e.cols_));
    for (std::int32_t r = 0; r < e.rows_; ++r) {
      for (std::int32_t c = 0; c < e.cols_; ++c) {
        if (g.HasOwnText(r, c)) e.Set(r, c, g.CellText(r, c));
      }
    }
    e.Fill(core, f);
    return e;
  }

  void Set(std::int32_t r, std::int32_t c, const std::string& text) {
    if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return;
    texts_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c)] = text;
  }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  using NumberTextFn = std::string (*)(double);

  static double ListEntry(const Matrix& list, std::int32_t i) {
    return i <= list.rows() && list.cols() >= 1 ? list(i, 1) : 0.0;
  }

  void FillList(const Matrix& list, std::int32_t n, std::int32_t column, NumberTextFn t) {
    const std::int32_t count = std::min({n, list.rows(), rows_});
    if (column >= cols_ || list.cols() < 1) return;
    for (std::int32_t i = 1; i <= count; ++i) Set(i - 1, column, t(list(i, 1)));
  }

  void Fill(const Core& core, FrameId f) {
    const ResultSlot& slot = core.wb.slot(f);
    const NumberTextFn t = slot.wide ? WideText : NarrowText;
    const EigenResult& e = core.wb.eigen;
    switch (f) {
      case FrameId::Eigenvectors: {
        const std::int32_t m = std::min(e.foundCount, cols_ - 1);
        const std::int32_t n = std::min(e.order, rows_ - 2);
        Set(0, 0, "Eigenvalues =");
        Set(1, 0, "Eigenvectors");
        for (std::int32_t j = 1; j <= m; ++j) {
          Set(0, j, t(ListEntry(e.eigenvalues, j)));
          if (j > e.statuses.rows() || e.statuses.cols() < 1 || e.statuses(j, 1) != 0.0) continue;
          if (j > e.eigenvectors.cols()) continue;
          const std::int32_t components = std::min(n, e.eigenvectors.rows());
          for (std::int32_t i = 1; i <= components; ++i) Set(i + 1, j, t(e.eigenvectors(i, j)));
        }
        return;
      }
      case FrameId::Eigenvalues: FillList(e.eigenvalues, e.foundCount, 1, t); return;
      case FrameId::Solution: FillList(slot.data, slot.data.rows(), 1, t); return;
      case FrameId::Exchanges: FillList(slot.data, slot.data.rows(), 0, t); return;
      default: {
        const std::int32_t rows = std::min(slot.data.rows(), rows_ - 1);
        const std::int32_t cols = std::min(slot.data.cols(), cols_ - 1);
        for (std::int32_t i = 1; i <= rows; ++i) {
          for (std::int32_t j = 1; j <= cols; ++j) Set(i, j, t(slot.data(i, j)));
        }
      }
    }
  }

  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<std::string> texts_;
};

// Every cell's text as the grid makes it, row by row.
inline std::vector<std::string> ShownTexts(const GridState& g) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(g.rows()) * static_cast<std::size_t>(g.cols()));
  for (std::int32_t r = 0; r < g.rows(); ++r) {
    for (std::int32_t c = 0; c < g.cols(); ++c) texts.push_back(g.CellText(r, c));
  }
  return texts;
}

}  // namespace mxb::test
