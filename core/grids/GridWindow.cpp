/*
 * Turns the events of a grid window's widgets into changes of its grid, its editor fields and, for
 * an editable window, the slot's matrix. Typed text runs from txtDataEntry_Change or
 * MSFlexGrid_KeyPress through CommitCellEdit and WriteTypedCell to WriteCell, which updates cell
 * and entry together. The grid's current cell decides where a commit lands, so handlers set it
 * before they open the editor. A commit also needs editorVisible, which ties the order of showing,
 * committing and hiding.
 */
#include "core/grids/GridWindow.h"

#include "core/undo/History.h"

#include "core/Core.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"

namespace mxb {

// A frame not named here gets the read-only cell box, so a new frame takes no typing until it
// joins the first group.
GridKind KindOf(FrameId f) {
  switch (f) {
    case FrameId::A:
    case FrameId::B:
    case FrameId::Created:
    case FrameId::System: return GridKind::Editable;
    case FrameId::Eigenvalues:
    case FrameId::Solution:
    case FrameId::Exchanges: return GridKind::NoBox;
    default: return GridKind::CellBox;
  }
}

std::string_view HintPrefix(FrameId f) {
  switch (f) {
    case FrameId::A: return "A(";
    case FrameId::B: return "B(";
    case FrameId::Created: return "Created(";
    case FrameId::System: return "System(";
    default: return KindOf(f) == GridKind::CellBox ? "(" : "";
  }
}

bool HasToggleWidth(FrameId f) { return f != FrameId::Exchanges; }

GridWindow::GridWindow(FrameId f, std::uint64_t instanceNumber)
    : frame(f), instance(instanceNumber), grid(DesignedGrid(f)) {}

GridState GridWindow::DesignedGrid(FrameId f) {
  GridState grid;
  switch (f) {
    case FrameId::Eigenvectors:
      grid.fixedRows = 2;
      grid.fixedCols = 1;
      break;
    case FrameId::Eigenvalues:
    case FrameId::Solution:
      grid.fixedRows = 0;
      grid.fixedCols = 1;
      break;
    case FrameId::Exchanges:
      grid.fixedRows = 0;
      grid.fixedCols = 0;
      break;
    default: break;
  }
  // The size follows from the fixed counts, so they are set first: the eigenvector grid starts as
  // 3 by 2, the exchange map as 1 by 1.
  grid.Resize(grid.fixedRows + 1, grid.fixedCols + 1);
  return grid;
}

// The counter is copied along with the windows, so one created later in the copy does not repeat
// the instance number of a copied one.
GridWindows::GridWindows(const GridWindows& other) : nextInstance_(other.nextInstance_) {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (other.windows_[i]) windows_[i] = std::make_unique<GridWindow>(*other.windows_[i]);
  }
}

GridWindow& GridWindows::Get(FrameId f) {
  auto& w = windows_[static_cast<std::size_t>(Index(f))];
  if (!w) w = std::make_unique<GridWindow>(f, nextInstance_++);
  return *w;
}

GridWindow* GridWindows::Find(FrameId f) { return windows_[static_cast<std::size_t>(Index(f))].get(); }

const GridWindow* GridWindows::Find(FrameId f) const {
  return windows_[static_cast<std::size_t>(Index(f))].get();
}

void GridWindows::Destroy(FrameId f) { windows_[static_cast<std::size_t>(Index(f))].reset(); }

void GridWindows::Show(FrameId f) { Get(f).window.Show(); }

bool IsNumberCharacter(char32_t k) {
  return (k >= U'0' && k <= U'9') || k == U'+' || k == U'-' || k == U'.' || k == U'E' || k == U'e';
}

namespace {

// "A(2,3)=7.5": the hint over cell (r, c). The eigenvector grid has two header rows
// before the components, so its hint counts the rows from the second.
std::string Hint(const GridWindow& w, std::int32_t r, std::int32_t c) {
  // Grid row 2 holds component 1, so cell (2, 3) of the eigenvectors reads "(1,3)=" and then its
  // text.
  const std::int32_t shownRow = w.frame == FrameId::Eigenvectors ? r - 1 : r;
  std::string hint(HintPrefix(w.frame));
  hint += IntegerText(shownRow);
  hint += ',';
  hint += IntegerText(c);
  hint += ")=";
  hint += w.grid.CellText(r, c);
  return hint;
}

void LayEditorOverCurrentCell(GridWindow& w) {
  w.editorRow = w.grid.currentRow;
  w.editorCol = w.grid.currentCol;
  w.editorToolTip = Hint(w, w.editorRow, w.editorCol);
}

// The text into cell (r, c) and its value into the entry, each where it exists.
void WriteCell(Core& core, GridWindow& w, std::int32_t r, std::int32_t c, std::string_view text) {
  if (!w.grid.IsDataCell(r, c)) return;
  // The image has to be taken before the text or the entry changes, and is handed on only after
  // both are done. Without an image nothing is reported.
  std::optional<CellImage> before = CellBeforeWrite(core, w.frame, r, c);
  w.grid.SetText(r, c, text);
  Matrix& m = core.wb.slot(w.frame).data;
  // No infinity enters a matrix: beyond the double range the cell keeps the text as
  // typed and the entry its previous value.
  if (r <= m.rows() && c <= m.cols()) {
    // The headers take row 0 and column 0, so cell (r, c) is entry (r, c) with no offset. Text
    // that yields no value leaves the entry alone.
    if (const auto value = LeadingNumber(text)) m(r, c) = *value;
  }
  if (before) CellWritten(core, w.frame, std::move(*before));
}

bool HasCurrentDataCell(const GridWindow& w) { return w.grid.IsDataCell(w.grid.currentRow, w.grid.currentCol); }

}  // namespace

void OpenCellEditor(Core& core, FrameId f) {
  GridWindow& w = core.grids.Get(f);
  if (KindOf(f) != GridKind::Editable || !HasCurrentDataCell(w)) return;
  LayEditorOverCurrentCell(w);
  w.editorText = std::string(w.grid.CellText(w.grid.currentRow, w.grid.currentCol));
  w.editorVisible = true;
  // With the flag clear, txtDataEntry_GotFocus can select the whole text, so that typing replaces
  // it.
  w.openedByCharacter = false;
  w.RequestFocus(FocusTarget::Editor);
}

void WriteTypedCell(Core& core, FrameId f, std::int32_t r, std::int32_t c, std::string_view text) {
  if (KindOf(f) != GridKind::Editable) return;
  GridWindow& w = core.grids.Get(f);
  WriteCell(core, w, r, c, text);
  // With the box checked, typing 5 into (2, 3) also puts 5 into (3, 2). Each of the two writes
  // takes its own image of the cell before it.
  if (f == FrameId::Created && core.main[ctl::chkSymmetric].checked) WriteCell(core, w, c, r, text);
}

void CommitCellEdit(Core& core, FrameId f) {
  GridWindow& w = core.grids.Get(f);
  // A hidden editor may still hold the text of an earlier cell, so it must not be written.
  if (KindOf(f) != GridKind::Editable || !w.editorVisible) return;
  // The text is copied: writing the cell may not read the editor it replaces.
  const std::string text = w.editorText;
  // The target is the grid's current cell, not editorRow and editorCol: MSFlexGrid_KeyPress
  // commits before it lays the editor, when those two may still name another cell.
  WriteTypedCell(core, f, w.grid.currentRow, w.grid.currentCol, text);
}

void MoveCellEditor(Core& core, FrameId f, int keyCode) {
  if (KindOf(f) != GridKind::Editable || keyCode < kKeyLeft || keyCode > kKeyDown) return;
  GridWindow& w = core.grids.Get(f);
  GridState& g = w.grid;
  if (!HasCurrentDataCell(w)) return;
  const std::int32_t firstRow = g.fixedRows;
  const std::int32_t firstCol = g.fixedCols;
  const std::int32_t lastRow = g.rows() - 1;
  const std::int32_t lastCol = g.cols() - 1;
  std::int32_t r = g.currentRow;
  std::int32_t c = g.currentCol;
  // Left and Right run on into the neighbouring row, Up and Down stay in their column. With data
  // rows and columns 1 to 3, Right goes from (1, 3) to (2, 1) and from (3, 3) to (1, 1), while
  // Down goes from (3, 2) to (1, 2).
  switch (keyCode) {
    case kKeyLeft:
      if (c > firstCol) {
        --c;
      } else {
        c = lastCol;
        r = r > firstRow ? r - 1 : lastRow;
      }
      break;
    case kKeyUp: r = r > firstRow ? r - 1 : lastRow; break;
    case kKeyRight:
      if (c < lastCol) {
        ++c;
      } else {
        c = firstCol;
        r = r < lastRow ? r + 1 : firstRow;
      }
      break;
    case kKeyDown: r = r < lastRow ? r + 1 : firstRow; break;
    default: return;
  }
  // The cell being left needs no commit here, since txtDataEntry_Change has stored its text
  // already.
  g.currentRow = r;
  g.currentCol = c;
  w.RequestFocus(FocusTarget::Grid);
  OpenCellEditor(core, f);
}

void MSFlexGrid_Click(Core& core, FrameId f, std::int32_t r, std::int32_t c) {
  GridWindow* w = core.grids.Find(f);
  // Find, unlike Get, creates nothing, so an event for a window that does not exist is dropped.
  if (w == nullptr || !w->grid.IsDataCell(r, c)) return;
  w->grid.currentRow = r;
  w->grid.currentCol = c;
  switch (KindOf(f)) {
    case GridKind::Editable: OpenCellEditor(core, f); break;
    case GridKind::CellBox:
      // The box shows the cell; it takes no focus, so nothing can be typed into it.
      LayEditorOverCurrentCell(*w);
      w->editorText = std::string(w->grid.CellText(r, c));
      w->editorVisible = true;
      break;
    case GridKind::NoBox: break;
  }
}

void MSFlexGrid_RowColChange(Core& core, FrameId f, std::int32_t r, std::int32_t c) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr || !w->grid.IsDataCell(r, c)) return;
  // A report of the cell that is already current, such as the one MoveCellEditor has just set,
  // must not hide the editor open over it.
  if (r == w->grid.currentRow && c == w->grid.currentCol) return;
  w->grid.currentRow = r;
  w->grid.currentCol = c;
  w->HideEditor();
}

void MSFlexGrid_KeyPress(Core& core, FrameId f, char32_t k) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr || KindOf(f) != GridKind::Editable || !HasCurrentDataCell(*w)) return;
  // Set before the commit below, which does nothing while the editor is hidden.
  w->editorVisible = true;
  if (IsNumberCharacter(k)) {
    // The character is the cell's new text at once, before the editor lies over it.
    w->editorText = std::string(1, static_cast<char>(k));
    CommitCellEdit(core, f);
    w->openedByCharacter = true;
  } else {
    // Any other character opens the editor as a click does, on the cell's own text.
    w->editorText = std::string(w->grid.CellText(w->grid.currentRow, w->grid.currentCol));
    w->openedByCharacter = false;
  }
  // Laid after the commit so that the hint quotes the new text: 7 typed on cell (2, 3) of A gives
  // "A(2,3)=7".
  LayEditorOverCurrentCell(*w);
  w->RequestFocus(FocusTarget::Editor);
}

// This judges single typed characters. Pasted text arrives through txtDataEntry_Change instead,
// where LeadingNumber decides what the entry gets.
bool txtDataEntry_KeyPress(Core&, FrameId f, char32_t k) {
  return KindOf(f) == GridKind::Editable && IsNumberCharacter(k);
}

void txtDataEntry_Change(Core& core, FrameId f, std::string_view text) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr || KindOf(f) != GridKind::Editable) return;
  w->editorText = std::string(text);
  CommitCellEdit(core, f);
}

void txtDataEntry_KeyDown(Core& core, FrameId f, int keyCode) {
  if (core.grids.Find(f) == nullptr) return;
  MoveCellEditor(core, f, keyCode);
}

EditorFocus txtDataEntry_GotFocus(Core& core, FrameId f) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr) return EditorFocus::Keep;
  if (KindOf(f) != GridKind::Editable) return EditorFocus::PassOn;
  const bool typed = w->openedByCharacter;
  // The flag counts for one gain of focus; left set, it would keep later gains from selecting the
  // text.
  w->openedByCharacter = false;
  // Kept in the workbench for each frame, not in the window, so destroying the window does not
  // make the next gain a first one again.
  bool& before = core.wb.editorFocusedBefore[static_cast<std::size_t>(Index(f))];
  if (!before) {
    before = true;
    return EditorFocus::Keep;
  }
  // A character that opened the editor stays unselected, so the next one follows it.
  return typed ? EditorFocus::Keep : EditorFocus::SelectAll;
}

void Form_Deactivate(Core& core, FrameId f) {
  // No commit: every change of the editor's text is in the cell already.
  if (GridWindow* w = core.grids.Find(f)) w->HideEditor();
}

bool Form_QueryUnload(Core& core, FrameId f, CloseOrigin origin) {
  GridWindow* w = core.grids.Find(f);
  if (w == nullptr) return false;
  if (KindOf(f) == GridKind::Editable) {
    // The commit comes before HideEditor, after which it would write nothing. The cell box of a
    // display window has nothing to commit and stays as it is.
    CommitCellEdit(core, f);
    w->HideEditor();
  }
  w->window.Hide();
  return origin == CloseOrigin::User;
}

void cmdToggleWidth_Click(Core& core, FrameId f) {
  if (!HasToggleWidth(f)) return;
  GridWindow& w = core.grids.Get(f);
  w.HideEditor();
  ResultSlot& slot = core.wb.slot(f);
  // Flipped before FillGrid, which reads the flag to choose between narrow and wide numbers.
  slot.wide = !slot.wide;
  const std::int32_t width = slot.wide ? core.wb.WideColumnWidth : core.wb.NarrowColumnWidth;
  // Starts at 1 because column 0 keeps its width in both displays.
  for (std::int32_t c = 1; c < w.grid.cols(); ++c) w.grid.SetColumnWidth(c, width);
  FillGrid(core, f);
}

}  // namespace mxb
