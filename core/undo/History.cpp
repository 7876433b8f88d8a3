#include "core/undo/History.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Core.h"
#include "core/Publish.h"
#include "core/TaskRun.h"

namespace mxb {

namespace {

std::size_t MatrixBytes(const Matrix& m) {
  return static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols()) * sizeof(double);
}

bool SameBits(const Matrix& a, const Matrix& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  return a.empty() || std::memcmp(a.data(), b.data(), MatrixBytes(a)) == 0;
}

// Puts the image back as a change of its kind would: the slot is published (its counts,
// frame set-up, panel state and window, as after any change of the matrix), then its
// grid gets the texts it had.
void Restore(Core& core, SlotImage& image) {
  const FrameId f = image.frame;
  core.wb.slot(f).wide = image.wide;
  PublishMatrix(core, f, image.values);
  if (image.grid) {
    GridWindow& w = core.grids.Get(f);
    GridState grid = *image.grid;
    // The widgets repaint whatever revision they have not seen.
    grid.revision = GridState::FreshRevision();
    grid.widthRevision = GridState::FreshRevision();
    grid.fixedRevision = GridState::FreshRevision();
    w.grid = std::move(grid);
  }
}

// The step's other side exchanged with what the workbench shows now.
void Exchange(Core& core, HistoryStep& step) {
  for (SlotImage& image : step.images) {
    SlotImage now = CaptureSlot(core, image.frame);
    Restore(core, image);
    image = std::move(now);
  }
  if (!step.cells.empty()) {
    GridWindow& w = core.grids.Get(step.cellFrame);
    w.HideEditor();
    Matrix& m = core.wb.slot(step.cellFrame).data;
    // Cells go back in the reverse order of their writing, so a cell written twice
    // (a symmetric special matrix's diagonal) ends with its first state.
    for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it) {
      CellImage& cell = *it;
      std::string text = w.grid.CellText(cell.row, cell.col);
      const bool own = w.grid.HasOwnText(cell.row, cell.col);
      double value = 0.0;
      const bool inMatrix = cell.row <= m.rows() && cell.col <= m.cols();
      if (inMatrix) value = m(cell.row, cell.col);
      if (inMatrix) m(cell.row, cell.col) = cell.value;
      if (cell.ownText) {
        w.grid.SetText(cell.row, cell.col, cell.text);
      } else {
        w.grid.ClearOwnText(cell.row, cell.col);
      }
      cell.text = std::move(text);
      cell.ownText = own;
      cell.value = value;
    }
    std::reverse(step.cells.begin(), step.cells.end());
    core.grids.Show(step.cellFrame);
  }
}

}  // namespace

std::size_t SlotImage::Bytes() const {
  return sizeof(SlotImage) + MatrixBytes(values) + (grid ? grid->MemoryBytes() : 0);
}

std::size_t HistoryStep::Bytes() const {
  std::size_t bytes = sizeof(HistoryStep) + label.size();
  for (const SlotImage& s : images) bytes += s.Bytes();
  for (const CellImage& c : cells) bytes += sizeof(CellImage) + c.text.capacity();
  return bytes;
}

bool HistoryStep::Touches(FrameId f) const {
  if (!cells.empty() && cellFrame == f) return true;
  return std::any_of(images.begin(), images.end(), [&](const SlotImage& s) { return s.frame == f; });
}

void History::SetLimit(std::size_t bytes) {
  limit_ = bytes;
  Trim();
}

void History::Push(HistoryStep step) {
  for (const HistoryStep& s : redo_) bytes_ -= s.Bytes();
  redo_.clear();
  const std::size_t size = step.Bytes();
  if (size > limit_) {
    // Not kept: the earlier steps of its matrices go too, so that no undo skips it.
    if (!step.cells.empty()) Forget(step.cellFrame);
    for (const SlotImage& image : step.images) Forget(image.frame);
    return;
  }
  try {
    undo_.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    // No room to keep it: then nothing before it can be undone either.
    Clear();
    return;
  }
  bytes_ += size;
  Trim();
}

std::optional<HistoryStep> History::TakeUndo() {
  if (undo_.empty()) return std::nullopt;
  HistoryStep step = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= step.Bytes();
  return step;
}

std::optional<HistoryStep> History::TakeRedo() {
  if (redo_.empty()) return std::nullopt;
  HistoryStep step = std::move(redo_.back());
  redo_.pop_back();
  bytes_ -= step.Bytes();
  return step;
}

void History::PutUndone(HistoryStep step) {
  bytes_ += step.Bytes();
  redo_.push_back(std::move(step));
  Trim();
}

void History::PutRedone(HistoryStep step) {
  bytes_ += step.Bytes();
  undo_.push_back(std::move(step));
  Trim();
}

void History::Forget(FrameId f) {
  typing.reset();
  for (auto* stack : {&undo_, &redo_}) {
    for (auto it = stack->begin(); it != stack->end();) {
      if (it->Touches(f)) {
        bytes_ -= it->Bytes();
        it = stack->erase(it);
      } else {
        ++it;
      }
    }
  }
}

void History::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
  typing.reset();
}

// The oldest steps go first: those furthest back to undo, then those furthest ahead
// to redo.
void History::Trim() {
  while (bytes_ > limit_ && !undo_.empty()) {
    bytes_ -= undo_.front().Bytes();
    undo_.pop_front();
  }
  while (bytes_ > limit_ && !redo_.empty()) {
    bytes_ -= redo_.front().Bytes();
    redo_.pop_front();
  }
}

SlotImage CaptureSlot(const Core& core, FrameId f) {
  SlotImage image;
  image.frame = f;
  image.existed = core.wb.exists(f);
  const ResultSlot& slot = core.wb.slot(f);
  image.wide = slot.wide;
  if (!image.existed) return image;
  image.values = slot.data;
  if (const GridWindow* w = core.grids.Find(f)) image.grid = w->grid;
  return image;
}

void PushSlots(Core& core, std::string_view label, std::vector<SlotImage> before) {
  History& h = core.history;
  h.typing.reset();
  bool changed = false;
  for (const SlotImage& image : before) {
    // A change that brought a slot into being starts its history afresh.
    if (!image.existed) {
      h.Forget(image.frame);
      ShowHistory(core);
      return;
    }
    const GridWindow* w = core.grids.Find(image.frame);
    const bool sameGrid = w != nullptr && image.grid && w->grid.revision == image.grid->revision;
    if (!sameGrid || !SameBits(core.wb.slot(image.frame).data, image.values) ||
        core.wb.slot(image.frame).wide != image.wide) {
      changed = true;
    }
  }
  if (!changed) return;
  HistoryStep step;
  step.label = std::string(label);
  step.images = std::move(before);
  h.Push(std::move(step));
  ShowHistory(core);
}

GatherCells::GatherCells(Core& core, FrameId f, std::string_view label) : core_(core), outer_(core.history.gathering) {
  step_.label = std::string(label);
  step_.cellFrame = f;
  core.history.typing.reset();
  core.history.gathering = &step_;
}

GatherCells::~GatherCells() {
  core_.history.gathering = outer_;
  if (!step_.cells.empty() && !step_.lost) {
    core_.history.Push(std::move(step_));
    ShowHistory(core_);
  }
}

std::optional<CellImage> CellBeforeWrite(const Core& core, FrameId f, std::int32_t r, std::int32_t c) {
  const GridWindow* w = core.grids.Find(f);
  if (w == nullptr || !core.wb.exists(f)) return std::nullopt;
  const Matrix& m = core.wb.slot(f).data;
  return CellImage{r, c, r <= m.rows() && c <= m.cols() ? m(r, c) : 0.0, w->grid.CellText(r, c),
                   w->grid.HasOwnText(r, c)};
}

namespace {

void RecordCell(Core& core, FrameId f, CellImage cell) {
  History& h = core.history;
  if (h.gathering != nullptr) {
    if (h.gathering->cellFrame == f && !h.gathering->lost) h.gathering->cells.push_back(std::move(cell));
    return;
  }
  // Typing: the keystrokes into one cell are one step, from its text before the first.
  const std::int32_t r = cell.row;
  const std::int32_t c = cell.col;
  if (h.typing && h.typing->frame == f && h.typing->row == r && h.typing->col == c && h.CanUndo()) return;
  HistoryStep step;
  step.label = "Typing";
  step.cellFrame = f;
  step.cells.push_back(std::move(cell));
  h.Push(std::move(step));
  h.typing = History::TypingCell{f, r, c};
  ShowHistory(core);
}

}  // namespace

void CellWritten(Core& core, FrameId f, CellImage before) {
  try {
    RecordCell(core, f, std::move(before));
  } catch (const std::bad_alloc&) {
    if (HistoryStep* step = core.history.gathering) {
      step->cells.clear();
      step->lost = true;
    }
    core.history.Forget(f);
    ShowHistory(core);
  }
}

void mnuUndo_Click(Core& core) {
  History& h = core.history;
  h.typing.reset();
  std::optional<HistoryStep> step = h.TakeUndo();
  if (!step) return;
  const std::string name = "Undo " + step->label;
  // Putting a slot back allocates its grid like any publish; when memory runs out the
  // step stays where it was.
  bool done = WithinMemory(core, name, [&] { Exchange(core, *step); });
  if (done) {
    h.PutUndone(std::move(*step));
  } else {
    h.PutRedone(std::move(*step));
  }
  ShowHistory(core);
}

void mnuRedo_Click(Core& core) {
  History& h = core.history;
  h.typing.reset();
  std::optional<HistoryStep> step = h.TakeRedo();
  if (!step) return;
  const std::string name = "Redo " + step->label;
  bool done = WithinMemory(core, name, [&] { Exchange(core, *step); });
  if (done) {
    h.PutRedone(std::move(*step));
  } else {
    h.PutUndone(std::move(*step));
  }
  ShowHistory(core);
}

void ShowHistory(Core& core) {
  const History& h = core.history;
  Control& undo = core.main[ctl::mnuUndo];
  Control& redo = core.main[ctl::mnuRedo];
  undo.text = h.CanUndo() ? "Undo " + std::string(h.UndoLabel()) : std::string("Undo");
  undo.enabled = h.CanUndo();
  redo.text = h.CanRedo() ? "Redo " + std::string(h.RedoLabel()) : std::string("Redo");
  redo.enabled = h.CanRedo();
}

}  // namespace mxb
