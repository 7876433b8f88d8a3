#include "ui/GridWindowSet.h"

namespace mxb {

GridWindowSet::GridWindowSet(Core& core, std::function<void()> syncAll)
    : core_(core), syncAll_(std::move(syncAll)) {}

GridWindowSet::~GridWindowSet() = default;

void GridWindowSet::Sync() {}

QWidget* GridWindowSet::window(FrameId) const { return nullptr; }

}  // namespace mxb
