#include "core/Publish.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/grids/GridRebuild.h"
#include "core/Frames.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"

namespace mxb {

namespace {

// A slot's new numbers with their grid shaped and filled for them, built before
// anything shows; unless kept, the slot's numbers and grid go back as they were when
// this goes (a later step ran out of memory).
class SlotRebuild {
 public:
  SlotRebuild(Core& core, FrameId f, Matrix m)
      : core_(core), f_(f), previous_(std::exchange(core.wb.slot(f).data, std::move(m))) {
    try {
      grid_.emplace(core, f, GridRebuild::Content::Filled);
    } catch (...) {
      core.wb.slot(f).data = std::move(previous_);
      throw;
    }
  }
  ~SlotRebuild() {
    if (!kept_) core_.wb.slot(f_).data = std::move(previous_);
  }
  SlotRebuild(const SlotRebuild&) = delete;
  SlotRebuild& operator=(const SlotRebuild&) = delete;

  void Keep() noexcept {
    kept_ = true;
    grid_->Keep();
  }

 private:
  Core& core_;
  FrameId f_;
  Matrix previous_;
  std::optional<GridRebuild> grid_;  // gone before previous_ is put back
  bool kept_ = false;
};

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
  SlotRebuild(core, f, std::move(m)).Keep();
  Commit(core, f, options);
}

void PublishMatrices(Core& core, std::span<PublishItem> items) {
  {
    // Every slot is rebuilt before any is kept: if one runs out of memory, those
    // rebuilt before it go back as they were.
    std::vector<std::unique_ptr<SlotRebuild>> rebuilds;
    rebuilds.reserve(items.size());
    for (PublishItem& item : items) {
      rebuilds.push_back(std::make_unique<SlotRebuild>(core, item.f, std::move(item.m)));
    }
    for (auto& r : rebuilds) r->Keep();
  }
  for (const PublishItem& item : items) Commit(core, item.f, item.options);
}

void PublishSlot(Core& core, FrameId f, PublishOptions options) {
  GridRebuild(core, f, GridRebuild::Content::Filled).Keep();
  Commit(core, f, options);
}

}  // namespace mxb
