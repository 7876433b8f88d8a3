#pragma once

#include <cstdint>

#include "core/Core.h"

namespace mxb {

// Laying out a slot's grid (which never writes numbers) and filling it (which never
// changes its size). Each creates the slot's window, hidden, when it does not exist.
//
// Where the numbers come from: the matrix slots, the system, the solution and the
// map of exchanges from Workbench::slot(f).data (lists as n by 1 matrices); the
// eigenvalues and eigenvectors from Workbench::eigen (n = order, m = foundCount).

// A matrix grid: rows + 1 by cols + 1 with the header cells "1", "2", ...; the data
// columns get WideColumnWidth or NarrowColumnWidth by wide, column 0 keeps its width.
void ShapeGrid(Core& core, FrameId f, std::int32_t rows, std::int32_t cols, bool wide);
// The layout that belongs to slot f for its present dimensions: ShapeGrid for the
// matrix slots, the special layouts of the system, eigenvector, eigenvalue, solution
// and exchange-map grids.
void ShapeSlotGrid(Core& core, FrameId f);
// The special layouts on their own, as the frame set-ups of their slots run them.
void ShapeSystemGrid(Core& core);
void ShapeEigenvectorGrid(Core& core);
void ShapeEigenvalueGrid(Core& core);
void ShapeSolutionGrid(Core& core);
void ShapeExchangeMapGrid(Core& core);

// Writes every data cell of slot f in narrow or wide display by its flag. Only
// cells that exist in both the grid and the numbers are written.
void FillGrid(Core& core, FrameId f);

// The most pixels a grid view may span across or down: its header views count the
// sum of their sections in a 32-bit int, with room left for the header and frame.
inline constexpr std::int64_t kMaxGridPixels = 2'000'000'000;
// The most data columns (rows) a matrix grid can show in both the narrow and the
// wide display, for the widths and metrics in force; the largest int64 while the
// metrics are not known.
std::int64_t MaxGridColumns(const Workbench& wb);
std::int64_t MaxGridRows(const Workbench& wb);

// NarrowColumnWidth and WideColumnWidth from w0, the default width of column 0 of
// A's grid in twips.
void ComputeColumnWidths(Workbench& wb, std::int32_t w0);

}  // namespace mxb
