#include "core/grids/Populate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/NumberText.h"

namespace mxb {

namespace {

std::string NarrowOrWide(const GridState& g, double x) { return g.numbersWide ? WideText(x) : NarrowText(x); }

std::int32_t DataColumnWidth(const Workbench& wb, bool wide) {
  return wide ? wb.WideColumnWidth : wb.NarrowColumnWidth;
}

// Entry (i, 1) of a list, or 0 where the list is shorter.
double ListEntry(const Matrix& list, std::int32_t i) {
  return i <= list.rows() && list.cols() >= 1 ? list(i, 1) : 0.0;
}

GridState& GridOf(Core& core, FrameId f) { return core.grids.Get(f).grid; }

// The n label cells of a list grid: row i - 1, column 0.
template <typename Label>
void ShapeListGrid(Core& core, FrameId f, std::int32_t n, std::int32_t cols, Label label) {
  GridState& g = GridOf(core, f);
  g.Resize(n, cols);
  if (cols > 1) g.SetColumnWidth(1, DataColumnWidth(core.wb, core.wb.slot(f).wide));
  for (std::int32_t i = 1; i <= n; ++i) g.SetText(i - 1, 0, label(i));
}

// The fills write no texts: they mark which cells show which entries, and the grid
// makes a cell's narrow or wide text when it is read.
void FillMatrixGrid(Core& core, FrameId f) {
  const ResultSlot& slot = core.wb.slot(f);
  GridState& g = GridOf(core, f);
  g.SetNumbersWide(slot.wide);
  GridState::NumberSpan span;
  span.top = 1;
  span.left = 1;
  span.rows = slot.data.rows();
  span.cols = slot.data.cols();
  g.ShowNumbers(slot.data, std::move(span));
}

// A list in column `column` of rows 0 to n - 1.
void FillListGrid(Core& core, FrameId f, const Matrix& list, std::int32_t n, std::int32_t column) {
  GridState& g = GridOf(core, f);
  g.SetNumbersWide(core.wb.slot(f).wide);
  if (column >= g.cols() || list.cols() < 1) return;
  GridState::NumberSpan span;
  span.top = 0;
  span.left = column;
  span.rows = std::min(n, list.rows());
  span.cols = 1;
  g.ShowNumbers(list, std::move(span));
}

void FillEigenvectorGrid(Core& core) {
  const EigenResult& e = core.wb.eigen;
  GridState& g = GridOf(core, FrameId::Eigenvectors);
  g.SetNumbersWide(core.wb.slot(FrameId::Eigenvectors).wide);
  const std::int32_t m = std::min(e.foundCount, g.cols() - 1);
  const std::int32_t n = std::min(e.order, g.rows() - 2);

  // The eigenvalues head their vectors in red; the vectors are blue.
  for (std::int32_t j = 0; j <= m; ++j) g.SetCellTextColour(0, j, kRed);
  g.SetCellTextColour(1, 0, kBlue);
  g.SetTextColour(kBlue);
  g.SetText(0, 0, "Eigenvalues =");
  g.SetText(1, 0, "Eigenvectors");
  if (m < 1) return;

  // Eigenvalue j heads column j; a list shorter than m leaves the rest to read 0.
  GridState::NumberSpan values;
  values.top = 0;
  values.left = 1;
  values.rows = 1;
  values.cols = std::min(m, e.eigenvalues.cols() >= 1 ? e.eigenvalues.rows() : 0);
  values.transposed = true;
  g.ShowNumbers(e.eigenvalues, std::move(values));
  for (std::int32_t j = std::max(values.cols, 0) + 1; j <= m; ++j) g.SetText(0, j, NarrowOrWide(g, 0.0));

  // A vector that did not converge, or whose matrix was singular, is not shown: its
  // column keeps what it held.
  GridState::NumberSpan vectors;
  vectors.top = 2;
  vectors.left = 1;
  vectors.rows = std::min(n, e.eigenvectors.rows());
  vectors.cols = std::min(m, e.eigenvectors.cols());
  vectors.columns.resize(static_cast<std::size_t>(std::max(vectors.cols, 0)), false);
  for (std::int32_t j = 1; j <= vectors.cols; ++j) {
    vectors.columns[static_cast<std::size_t>(j - 1)] =
        j <= e.statuses.rows() && e.statuses.cols() >= 1 && e.statuses(j, 1) == 0.0;
  }
  g.ShowNumbers(e.eigenvectors, std::move(vectors));
}

}  // namespace

void ShapeGrid(Core& core, FrameId f, std::int32_t rows, std::int32_t cols, bool wide) {
  GridState& g = GridOf(core, f);
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  g.Resize(rows + 1, cols + 1);
  const std::int32_t width = DataColumnWidth(core.wb, wide);
  for (std::int32_t c = 1; c <= cols; ++c) g.SetColumnWidth(c, width);
  for (std::int32_t i = 1; i <= rows; ++i) g.SetText(i, 0, IntegerText(i));
  for (std::int32_t j = 1; j <= cols; ++j) g.SetText(0, j, IntegerText(j));
}

void ShapeSystemGrid(Core& core) {
  const ResultSlot& s = core.wb.slot(FrameId::System);
  ShapeGrid(core, FrameId::System, s.rows(), s.cols(), s.wide);
  if (s.cols() > 0) GridOf(core, FrameId::System).SetText(0, s.cols(), " =  R.H.S.");
}

void ShapeEigenvectorGrid(Core& core) {
  const EigenResult& e = core.wb.eigen;
  const std::int32_t n = std::max(e.order, 0);
  const std::int32_t m = std::max(e.foundCount, 0);
  GridState& g = GridOf(core, FrameId::Eigenvectors);
  g.Resize(n + 2, m + 1);
  g.SetColumnWidth(0, core.wb.NarrowColumnWidth);
  const std::int32_t width = DataColumnWidth(core.wb, core.wb.slot(FrameId::Eigenvectors).wide);
  for (std::int32_t j = 1; j <= m; ++j) g.SetColumnWidth(j, width);
  for (std::int32_t i = 1; i <= n; ++i) g.SetText(i + 1, 0, IntegerText(i));
  for (std::int32_t j = 1; j <= m; ++j) g.SetText(1, j, WideText(ListEntry(e.positions, j)));
}

void ShapeEigenvalueGrid(Core& core) {
  const EigenResult& e = core.wb.eigen;
  ShapeListGrid(core, FrameId::Eigenvalues, std::max(e.foundCount, 0), 2, [&](std::int32_t i) {
    return "EVL(" + WideText(ListEntry(e.positions, i)) + ")=";
  });
}

void ShapeSolutionGrid(Core& core) {
  ShapeListGrid(core, FrameId::Solution, core.wb.slot(FrameId::Solution).rows(), 2,
                [](std::int32_t i) { return "  x(" + IntegerText(i) + ") = "; });
}

void ShapeExchangeMapGrid(Core& core) {
  GridOf(core, FrameId::Exchanges).Resize(core.wb.slot(FrameId::Exchanges).rows(), 1);
}

void ShapeSlotGrid(Core& core, FrameId f) {
  switch (f) {
    case FrameId::System: ShapeSystemGrid(core); return;
    case FrameId::Eigenvectors: ShapeEigenvectorGrid(core); return;
    case FrameId::Eigenvalues: ShapeEigenvalueGrid(core); return;
    case FrameId::Solution: ShapeSolutionGrid(core); return;
    case FrameId::Exchanges: ShapeExchangeMapGrid(core); return;
    default: {
      const ResultSlot& s = core.wb.slot(f);
      ShapeGrid(core, f, s.rows(), s.cols(), s.wide);
    }
  }
}

void FillGrid(Core& core, FrameId f) {
  switch (f) {
    case FrameId::Eigenvectors: FillEigenvectorGrid(core); return;
    case FrameId::Eigenvalues:
      FillListGrid(core, f, core.wb.eigen.eigenvalues, core.wb.eigen.foundCount, 1);
      return;
    case FrameId::Solution: {
      const Matrix& x = core.wb.slot(f).data;
      FillListGrid(core, f, x, x.rows(), 1);
      return;
    }
    case FrameId::Exchanges: {
      // The map has no toggle: its flag is never set, so it is always narrow.
      const Matrix& p = core.wb.slot(f).data;
      FillListGrid(core, f, p, p.rows(), 0);
      return;
    }
    default: FillMatrixGrid(core, f); return;
  }
}

namespace {

// A width in twips as the grid window shows it: rounded to whole pixels, at least one.
std::int64_t ShownPixels(const Workbench& wb, std::int32_t twips) {
  const double pixels = std::nearbyint(static_cast<double>(twips) * wb.GridPixelsPerInch / 1440.0);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(pixels));
}

}  // namespace

std::int64_t MaxGridColumns(const Workbench& wb) {
  if (wb.GridPixelsPerInch <= 0) return std::numeric_limits<std::int64_t>::max();
  // Column 0 is narrow in both displays; the data columns take the wider of the two.
  const std::int64_t column =
      std::max(ShownPixels(wb, wb.NarrowColumnWidth), ShownPixels(wb, wb.WideColumnWidth));
  return (kMaxGridPixels - ShownPixels(wb, wb.NarrowColumnWidth)) / column;
}

std::int64_t MaxGridRows(const Workbench& wb) {
  if (wb.GridRowPixels <= 0) return std::numeric_limits<std::int64_t>::max();
  return (kMaxGridPixels - wb.GridRowPixels) / wb.GridRowPixels;
}

void ComputeColumnWidths(Workbench& wb, std::int32_t w0) {
  // Rounded to the nearest integer, halves to even (the default rounding mode).
  wb.NarrowColumnWidth = static_cast<std::int32_t>(std::nearbyint(1.2 * static_cast<double>(w0)));
  wb.WideColumnWidth = 2 * w0;
}

}  // namespace mxb
