#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Ids.h"
#include "core/grids/Grid.h"
#include "numeric/Matrix.h"

namespace mxb {

struct Core;

// What a matrix slot shows, kept so that it can be put back exactly: whether it
// existed, its entries, its display width and its grid with every cell's text (the
// texts as typed or pasted stay as they were, not as a fill would write them).
struct SlotImage {
  FrameId frame = FrameId::A;
  bool existed = false;
  Matrix values;
  bool wide = false;
  std::optional<GridState> grid;  // none while the slot's window was never made

  std::size_t Bytes() const;
};

// One entry changed by typing, a paste or a drop: the entry and its cell's text on the
// other side of the change (before it while the step waits to be undone, after it
// while it waits to be redone).
struct CellImage {
  std::int32_t row = 0;
  std::int32_t col = 0;
  double value = 0.0;
  std::string text;
  bool ownText = true;  // false: the cell showed its entry, as a fill marks it
};

// One change of A, B, the special matrix or the system, as the Edit menu names it
// ("Paste", "Multiply A by scalar"). A step holds only the other side of its change:
// the slots it replaced whole, or the cells it wrote. Undo and redo exchange that side
// with what is there now, so a step never holds more than one state.
struct HistoryStep {
  std::string label;
  std::vector<SlotImage> images;
  FrameId cellFrame = FrameId::A;
  std::vector<CellImage> cells;
  bool lost = false;  // memory for its cells ran out while they were gathered

  std::size_t Bytes() const;
  bool Touches(FrameId f) const;
};

// The undo and redo history of the editable matrices, bounded in memory: when the
// steps together would hold more than the limit, the oldest go first, and a step
// larger than the limit on its own is not kept (its change still happens).
class History {
 public:
  static constexpr std::size_t kDefaultLimit = 256u * 1024u * 1024u;

  std::size_t limit() const { return limit_; }
  void SetLimit(std::size_t bytes);
  std::size_t bytes() const { return bytes_; }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  std::string_view UndoLabel() const { return undo_.empty() ? std::string_view() : undo_.back().label; }
  std::string_view RedoLabel() const { return redo_.empty() ? std::string_view() : redo_.back().label; }
  std::size_t undoCount() const { return undo_.size(); }

  // A new change: the redo steps go, the step is kept within the limit.
  void Push(HistoryStep step);
  // The step to undo or redo, taken off its stack; PutBack files it on the other.
  std::optional<HistoryStep> TakeUndo();
  std::optional<HistoryStep> TakeRedo();
  void PutUndone(HistoryStep step);  // onto the redo stack
  void PutRedone(HistoryStep step);  // onto the undo stack

  // The steps that touch slot f are dropped: f was replaced by something that is not
  // undone (Create, Reset, Retrieve, Open Project, an import).
  void Forget(FrameId f);
  void Clear();

  // The cell being typed into: keystrokes into the same cell make one step until
  // anything else happens.
  struct TypingCell {
    FrameId frame;
    std::int32_t row;
    std::int32_t col;
  };
  std::optional<TypingCell> typing;
  // Set while a paste or a drop gathers the cells it writes into one step.
  HistoryStep* gathering = nullptr;

 private:
  void Trim();
  std::deque<HistoryStep> undo_;
  std::deque<HistoryStep> redo_;
  std::size_t bytes_ = 0;
  std::size_t limit_ = kDefaultLimit;
};

// The image of slot f as it is now.
SlotImage CaptureSlot(const Core& core, FrameId f);

// Runs a change that replaces whole slots (Clear, a scalar task, ==>A, A <==> B) and
// records it as one step named `label`, with the images of `frames` from before.
// Nothing is recorded when the change leaves every slot as it was (it refused, or ran
// out of memory), so a refused change cannot be undone.
template <class F>
void RecordSlots(Core& core, std::string_view label, std::initializer_list<FrameId> frames, F&& change);

// The cells a paste or a drop writes become one step named `label`.
class GatherCells {
 public:
  GatherCells(Core& core, FrameId f, std::string_view label);
  ~GatherCells();
  GatherCells(const GatherCells&) = delete;
  GatherCells& operator=(const GatherCells&) = delete;

 private:
  Core& core_;
  HistoryStep step_;
  HistoryStep* outer_;
};

// The cell writer's two calls around writing cell (r, c) of editable slot f: what the
// cell holds before (nothing for a slot that does not exist), and, once the write went
// through, that state into the history. Should memory run out for it, the write still
// counts and the history of the matrix is given up, so that no undo skips over it.
std::optional<CellImage> CellBeforeWrite(const Core& core, FrameId f, std::int32_t r, std::int32_t c);
void CellWritten(Core& core, FrameId f, CellImage before);

// Edit > Undo and Edit > Redo, and Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in every window.
void mnuUndo_Click(Core& core);
void mnuRedo_Click(Core& core);
// The Edit menu's items say what they would undo and redo ("Undo Paste"), and are
// greyed when there is nothing.
void ShowHistory(Core& core);

// Implementation of RecordSlots.
void PushSlots(Core& core, std::string_view label, std::vector<SlotImage> before);

// The images are taken before the change, so when memory runs out for them the change
// has not begun: run it inside the handler's WithinMemory, and std::bad_alloc leaves the
// workbench and its history as they were.
template <class F>
void RecordSlots(Core& core, std::string_view label, std::initializer_list<FrameId> frames, F&& change) {
  std::vector<SlotImage> before;
  for (FrameId f : frames) before.push_back(CaptureSlot(core, f));
  change();
  PushSlots(core, label, std::move(before));
}

}  // namespace mxb
