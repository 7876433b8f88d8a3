/*
 * Copies the core's parts at construction and moves them back on restore.
 */
#include "core/Snapshot.h"

#include <utility>

namespace mxb {

CoreSnapshot::CoreSnapshot(const Core& core)
    : wb_(core.wb), main_(core.main), mainWindow_(core.mainWindow), grids_(core.grids), results_(core.results) {}

// The members are moved from, so a snapshot can be restored only once.
void CoreSnapshot::RestoreInto(Core& core) noexcept {
  core.wb = std::move(wb_);
  core.main = std::move(main_);
  core.mainWindow = std::move(mainWindow_);
  core.grids = std::move(grids_);
  core.results = std::move(results_);
}

}  // namespace mxb
