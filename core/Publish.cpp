#include "core/Publish.h"

#include <utility>
#include <vector>

#include "core/Lifecycle.h"
#include "core/NumberText.h"
#include "core/Populate.h"

namespace mxb {

namespace {

// Shapes and fills slot f's grid for the numbers the slot holds now, in a grid of its
// own that replaces the window's only when complete. On failure the window's grid is
// as it was, and a window created here is gone again.
// Returns the grid the window had before, for a caller that may have to put it back.
GridState RebuildGridKeepingPrevious(Core& core, FrameId f) {
  const bool existed = core.grids.Find(f) != nullptr;
  GridWindow& w = core.grids.Get(f);
  GridState previous = std::move(w.grid);
  try {
    w.grid = GridWindow::DesignedGrid(f);
    w.grid.currentRow = previous.currentRow;
    w.grid.currentCol = previous.currentCol;
    // The widgets repaint when the revision moves; a fresh grid must not repeat one.
    w.grid.revision = previous.revision + 1;
    ShapeSlotGrid(core, f);
    FillGrid(core, f);
  } catch (...) {
    w.grid = std::move(previous);
    if (!existed) core.grids.Destroy(f);
    throw;
  }
  return previous;
}

void RebuildGrid(Core& core, FrameId f) { RebuildGridKeepingPrevious(core, f); }

// What a slot held before a step of several publishes changed it, to put back when a
// later slot of the step runs out of memory. Moving it back allocates nothing.
struct Undo {
  FrameId f;
  bool existed;  // the slot's window was there before
  Matrix data;
  GridState grid;
};

void Restore(Core& core, Undo& u) {
  core.wb.slot(u.f).data = std::move(u.data);
  if (!u.existed) {
    core.grids.Destroy(u.f);
    return;
  }
  GridState& grid = core.grids.Get(u.f).grid;
  // The widgets may have seen the new grid's revision; the old grid must not repeat it.
  const std::uint64_t seen = grid.revision;
  grid = std::move(u.grid);
  grid.revision = seen + 1;
}

// The rest of a publish allocates nothing of size: the frame set-up shapes a grid that
// already has its shape and header texts, so every write lands in place.
void Commit(Core& core, FrameId f, PublishOptions options) {
  core.grids.Get(f).HideEditor();
  const FrameInfo& info = Info(f);
  const auto [rows, cols] = SlotCounts(core.wb, f);
  core.main[info.rowsDisplay].text = IntegerText(rows);
  core.main[info.colsDisplay].text = IntegerText(cols);
  SetUpFrame(core, f);
  if (options.showWindow) core.grids.Show(f);
  core.wb.setExists(f, true);
}

}  // namespace

std::pair<std::int32_t, std::int32_t> SlotCounts(const Workbench& wb, FrameId f) {
  const EigenResult& e = wb.eigen;
  switch (f) {
    case FrameId::Eigenvalues: return {e.foundCount, 1};
    case FrameId::Eigenvectors: return {e.order, e.foundCount};
    default: return {wb.slot(f).rows(), wb.slot(f).cols()};
  }
}

void PublishMatrix(Core& core, FrameId f, Matrix m, PublishOptions options) {
  ResultSlot& slot = core.wb.slot(f);
  Matrix previous = std::exchange(slot.data, std::move(m));
  try {
    RebuildGrid(core, f);
  } catch (...) {
    slot.data = std::move(previous);
    throw;
  }
  Commit(core, f, options);
}

void PublishMatrices(Core& core, std::span<PublishItem> items) {
  std::vector<Undo> undo;
  undo.reserve(items.size());
  try {
    for (PublishItem& item : items) {
      Undo u{item.f, core.grids.Find(item.f) != nullptr,
             std::exchange(core.wb.slot(item.f).data, std::move(item.m)), GridState{}};
      try {
        u.grid = RebuildGridKeepingPrevious(core, item.f);
      } catch (...) {
        core.wb.slot(item.f).data = std::move(u.data);
        throw;
      }
      undo.push_back(std::move(u));
    }
  } catch (...) {
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) Restore(core, *u);
    throw;
  }
  for (const PublishItem& item : items) Commit(core, item.f, item.options);
}

void PublishSlot(Core& core, FrameId f, PublishOptions options) {
  RebuildGrid(core, f);
  Commit(core, f, options);
}

}  // namespace mxb
