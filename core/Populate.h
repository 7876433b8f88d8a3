#pragma once

#include <cstdint>

#include "core/Core.h"

namespace mxb {

// Laying out a slot's grid (which never writes numbers) and filling it (which never
// changes its size). Each creates the slot's window, hidden, when it does not exist.

// A matrix grid: rows + 1 by cols + 1 with the header cells "1", "2", ...
void ShapeGrid(Core& core, FrameId f, std::int32_t rows, std::int32_t cols, bool wide);
// The layout that belongs to slot f for its present dimensions: ShapeGrid for the
// matrix slots, the special layouts of the system, eigenvector, eigenvalue, solution
// and exchange-map grids.
void ShapeSlotGrid(Core& core, FrameId f);
// Writes every data cell of slot f in narrow or wide display by its flag.
void FillGrid(Core& core, FrameId f);

// NarrowColumnWidth and WideColumnWidth from w0, the default width of column 0 of
// A's grid in twips.
void ComputeColumnWidths(Workbench& wb, std::int32_t w0);

}  // namespace mxb
