/*
 * Defines the grid shaping, filling and width calls with bodies that change nothing.
 */
#include "core/Populate.h"

namespace mxb {

void ShapeGrid(Core&, FrameId, std::int32_t, std::int32_t, bool) {}
void ShapeSlotGrid(Core&, FrameId) {}
void FillGrid(Core&, FrameId) {}
void ComputeColumnWidths(Workbench&, std::int32_t) {}

}  // namespace mxb
