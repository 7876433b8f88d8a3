#include "ui/GridWindowSet.h"

#include "ui/GridWindowForm.h"

namespace mxb {

GridWindowSet::GridWindowSet(Core& core, std::function<void()> syncAll)
    : core_(core), syncAll_(std::move(syncAll)) {}

GridWindowSet::~GridWindowSet() {
  // The rest of the screen may be gone already.
  closing_ = true;
  for (GridWindowForm*& form : forms_) {
    delete form;
    form = nullptr;
  }
  for (const QPointer<GridWindowForm>& form : discarded_) delete form.data();
}

void GridWindowSet::Sync() {
  // A widget brought in line may report an event (a window losing its activation as
  // another is shown); its changes are taken up by one more pass.
  if (syncing_) {
    again_ = true;
    return;
  }
  syncing_ = true;
  for (int pass = 0; pass < 4; ++pass) {
    again_ = false;
    SyncOnce();
    if (!again_) break;
  }
  syncing_ = false;
}

void GridWindowSet::SyncOnce() {
  std::erase_if(discarded_, [](const QPointer<GridWindowForm>& form) { return form.isNull(); });
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    const FrameId f = FrameAt(static_cast<int>(i));
    const GridWindow* w = core_.grids.Find(f);
    if (forms_[i] != nullptr && (w == nullptr || forms_[i]->instance() != w->instance)) Discard(i);
    if (w == nullptr) continue;
    if (forms_[i] == nullptr) {
      forms_[i] = new GridWindowForm(core_, f, w->instance, [this] { AfterEvent(); });
      forms_[i]->SetPersonFrame(personFrames_[i]);
    }
    forms_[i]->Sync(*w);
  }
}

void GridWindowSet::Discard(std::size_t i) {
  // The window may be the one whose event led here: it goes once that event is over.
  GridWindowForm* form = forms_[i];
  forms_[i] = nullptr;
  if (const std::optional<QRect> kept = form->PersonFrame()) personFrames_[i] = kept;
  form->hide();
  form->deleteLater();
  discarded_.emplace_back(form);
}

void GridWindowSet::AfterEvent() {
  if (closing_) return;
  if (syncing_) {
    again_ = true;
    return;
  }
  syncAll_();
}

QWidget* GridWindowSet::window(FrameId f) const { return form(f); }

GridWindowForm* GridWindowSet::form(FrameId f) const { return forms_[static_cast<std::size_t>(Index(f))]; }

std::int32_t GridWindowSet::ReadDefaultColumnWidth() {
  core_.grids.Get(FrameId::A);
  Sync();
  return form(FrameId::A)->DefaultColumnTwips();
}

}  // namespace mxb

namespace mxb {

void GridWindowSet::ReadGridMetrics() {
  core_.grids.Get(FrameId::A);
  Sync();
  const GridWindowForm* a = form(FrameId::A);
  core_.wb.GridPixelsPerInch = a->logicalDpiX();
  core_.wb.GridRowPixels = a->RowPixels();
}

}  // namespace mxb
