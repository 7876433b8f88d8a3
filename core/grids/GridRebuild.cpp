/*
 * Swaps a window's grid for a newly laid out one while previous_ holds the old, and lets PutBack
 * undo the swap.
 */
#include "core/grids/GridRebuild.h"

#include <utility>

#include "core/grids/Populate.h"

namespace mxb {

// existed_ is looked up before Get, which would create the window and hide that it was absent.
GridRebuild::GridRebuild(Core& core, FrameId f, Content content)
    : core_(core), frame_(f), existed_(core.grids.Find(f) != nullptr) {
  GridWindow& w = core.grids.Get(f);
  previous_ = std::move(w.grid);
  try {
    w.grid = GridWindow::DesignedGrid(f);
    w.grid.currentRow = previous_.currentRow;
    w.grid.currentCol = previous_.currentCol;
    ShapeSlotGrid(core, f);
    if (content == Content::Filled) FillGrid(core, f);
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    PutBack();
    throw;
  }
}

GridRebuild::~GridRebuild() {
  if (!kept_) PutBack();
}

void GridRebuild::PutBack() noexcept {
  GridWindow* w = core_.grids.Find(frame_);
  if (w == nullptr) return;
  if (!existed_) {
    core_.grids.Destroy(frame_);
    return;
  }
  w->grid = std::move(previous_);
  // The widgets may have seen the replaced grid's revision: the old grid moves past it.
  w->grid.revision = GridState::FreshRevision();
}

}  // namespace mxb
