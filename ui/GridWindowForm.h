#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/Core.h"
#include "ui/GridModel.h"

namespace mxb {

// The character a key event types, if it types one: Backspace, Enter and Escape
// count as control characters, as does anything typed with Ctrl held; Delete and
// the movement keys type nothing.
std::optional<char32_t> TypedCharacter(const QKeyEvent& event);

// The grid control (MSFlexGrid...): a table view that hands typed characters to
// its window instead of searching or editing, with a label over the corner for the
// grid's cell (0, 0).
class GridView : public QTableView {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent = nullptr);

  std::function<void(char32_t)> onCharacter;
  QLabel* corner() const { return corner_; }

  // Whether the selection is drawn in the selection colour: only for two cells or
  // more, or after Select All. A single cell that was clicked keeps its own colours.
  bool selectionShown() const { return selectionShown_; }
  void setSelectionShown(bool shown);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;

 private:
  QLabel* corner_;
  bool selectionShown_ = false;
};

// txtDataEntry: the editor of an editable window, or the read-only cell box.
class CellEditBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit CellEditBox(QWidget* parent = nullptr);

  std::function<void(int)> onKeyDown;           // arrow keys, as key codes 37 to 40
  std::function<bool(char32_t)> onCharacter;    // true: the character is taken
  std::function<EditorFocus()> onFocusIn;
  // Shift with an arrow key: the person goes on selecting cells in the grid.
  std::function<void(QKeyEvent*)> onSelectKey;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

// One grid window (frmA ... frmSystem). It renders core's GridWindow and hands every
// event to core; afterEvent then brings the widgets in line.
class GridWindowForm : public QWidget {
  Q_OBJECT
 public:
  GridWindowForm(Core& core, FrameId f, std::uint64_t instance, std::function<void()> afterEvent);
  ~GridWindowForm() override;

  FrameId frame() const { return frame_; }
  std::uint64_t instance() const { return instance_; }
  void Sync(const GridWindow& w);

  // The width the grid gives a column before any width is set, in twips.
  std::int32_t DefaultColumnTwips() const;
  // The height of a data row in pixels.
  int RowPixels() const;

  // Where the person had this slot's window before (its frame's top-left and its
  // client size); it opens there again.
  void SetPersonFrame(std::optional<QRect> frame) { personFrame_ = frame; }
  // The frame to keep for the next window of this slot, if the person placed this one.
  std::optional<QRect> PersonFrame() const;

  GridView* grid() const { return view_; }
  CellEditBox* editor() const { return editor_; }
  QPushButton* toggleWidth() const { return toggle_; }
  // Copy, Copy as LaTeX, Copy as array literal, Paste (editable windows), Select All.
  QList<QAction*> clipboardActions() const { return clipboardActions_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Events reach core only while core still has this very window.
  GridWindow* Live() const;
  int DefaultColumnPixels() const;
  void SyncWidths(const GridState& grid, bool reset);
  void SyncCurrentCell(const GridState& grid);
  void SyncEditor(const GridWindow& w);
  void SyncFocus(const GridWindow& w);
  void PlaceEditor();
  void ShowFirstTime();
  // The size that shows every row and column, and the screen's room for windows.
  QSize ContentSize() const;
  void GrowToFitColumns();
  void OnCurrentChanged(const QModelIndex& index);
  void OnSelectionChanged();
  void AddClipboardActions();

  Core& core_;
  FrameId frame_;
  std::uint64_t instance_;
  std::function<void()> afterEvent_;
  GridModel* model_ = nullptr;
  GridView* view_ = nullptr;
  CellEditBox* editor_ = nullptr;
  QPushButton* toggle_ = nullptr;
  QList<QAction*> clipboardActions_;

  // What the widgets were last brought to.
  std::uint64_t showCount_ = 0;
  std::uint64_t focusRequests_ = 0;
  std::int32_t currentRow_ = -1;
  std::int32_t currentCol_ = -1;
  std::int32_t editorRow_ = -1;
  std::int32_t editorCol_ = -1;
  std::uint64_t widthRevision_ = 0;
  int headerPixels_ = -1;
  bool applyingWidths_ = false;
  bool shownBefore_ = false;
  bool wide_ = false;  // the slot's display as last synced
  bool applyingCurrent_ = false;
  bool selectingAll_ = false;  // the selection being made is Select All's
  std::optional<QRect> personFrame_;
};

}  // namespace mxb
