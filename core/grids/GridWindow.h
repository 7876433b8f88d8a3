#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/grids/Grid.h"
#include "core/Ids.h"
#include "core/View.h"

namespace mxb {

struct Core;

// What a grid window lets the person do with its cells.
enum class GridKind {
  Editable,  // frmA, frmB, frmCreated, frmSystem: typed cell by cell
  CellBox,   // a read-only box shows the clicked cell with its hint
  NoBox,     // frmEigenvalues, frmSolution, frmExchanges: a click does nothing
};

GridKind KindOf(FrameId f);
// The start of the tooltip hint over a cell ("A(", "Created(", "("); empty without a box.
std::string_view HintPrefix(FrameId f);
// Every window but frmExchanges has cmdToggleWidth.
bool HasToggleWidth(FrameId f);

// Colours of the windows as designed (the fixed cells take the platform's tooltip
// background).
inline constexpr Rgb kEditableCellBack = RgbOf(192, 255, 192);
inline constexpr Rgb kDisplayCellBack = RgbOf(255, 255, 192);
inline constexpr Rgb kEditorBack = RgbOf(128, 255, 128);
inline constexpr Rgb kCellBoxBack = RgbOf(255, 255, 0);

// A rectangle of grid cells, in grid rows and columns, both ends included.
struct CellRange {
  std::int32_t top = 0;
  std::int32_t left = 0;
  std::int32_t bottom = -1;
  std::int32_t right = -1;
  bool operator==(const CellRange&) const = default;
};

// Which widget of a grid window is to have the focus.
enum class FocusTarget { None, Grid, Editor };

// One matrix grid window (frmA ... frmSystem) as core sees it.
struct GridWindow {
  // The grid starts as designed: its fixed rows and columns and one empty data cell.
  GridWindow(FrameId f, std::uint64_t instanceNumber);
  static GridState DesignedGrid(FrameId f);

  FrameId frame;
  // Distinguishes a window from the one that replaces it after a reset destroyed it.
  std::uint64_t instance;
  WindowState window;
  GridState grid;

  // txtDataEntry: the editor of an editable window, the cell box of a display
  // window. It lies over the cell (editorRow, editorCol).
  bool editorVisible = false;
  std::string editorText;
  std::string editorToolTip;
  std::int32_t editorRow = 0;
  std::int32_t editorCol = 0;
  // The editor was just opened by a typed number character; the caret stays after it.
  bool openedByCharacter = false;

  // The cells the person has selected, for copying; nothing selected is the whole
  // matrix. Selecting never changes an entry.
  std::optional<CellRange> selection;

  // Each request bumps focusRequests; the window side then gives the focus to
  // focusTarget, so that the target gains it anew.
  FocusTarget focusTarget = FocusTarget::None;
  std::uint64_t focusRequests = 0;

  void HideEditor() {
    editorVisible = false;
    openedByCharacter = false;
  }
  void RequestFocus(FocusTarget target) {
    focusTarget = target;
    ++focusRequests;
  }
};

// The nineteen grid windows: each is created on first use, hidden, and lives until
// its slot's reset destroys it.
class GridWindows {
 public:
  GridWindows() = default;
  // A deep copy: every window with its grid, so a copy can stand in for the original.
  GridWindows(const GridWindows& other);
  GridWindows& operator=(const GridWindows& other) = delete;
  GridWindows(GridWindows&&) noexcept = default;
  GridWindows& operator=(GridWindows&&) noexcept = default;

  GridWindow& Get(FrameId f);
  GridWindow* Find(FrameId f);
  const GridWindow* Find(FrameId f) const;
  void Destroy(FrameId f);
  // Creates the window if needed and shows it (a minimised window is restored).
  void Show(FrameId f);

 private:
  std::array<std::unique_ptr<GridWindow>, kFrameCount> windows_;
  std::uint64_t nextInstance_ = 1;
};

// The characters a cell of an editable grid takes: + - . 0 to 9 E e.
bool IsNumberCharacter(char32_t k);

// Key codes of the arrow keys as the editor reports them.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;

// The editing routines of an editable window f. Each creates the window, hidden,
// if it does not exist.

// Lays the editor over the current cell with that cell's text and hint, shows it
// and gives it the focus. Laying the editor over a cell does not re-read the entry:
// a cell in narrow display would otherwise round its entry to single precision.
void OpenCellEditor(Core& core, FrameId f);
// While the editor is shown: its text into the current cell, its value into the
// matrix entry. A value beyond the double range leaves the entry as it was.
void CommitCellEdit(Core& core, FrameId f);
// Writes text into data cell (r, c) of editable window f as if typed there: the cell
// shows the text, the entry takes its value (a value beyond the double range leaves
// the entry as it was), and a symmetric created matrix gets the mirrored cell too.
void WriteTypedCell(Core& core, FrameId f, std::int32_t r, std::int32_t c, std::string_view text);
// The arrow keys (kKeyLeft ... kKeyDown) move the current cell, wrapping at the
// edges, and open the editor there; other keys do nothing.
void MoveCellEditor(Core& core, FrameId f, int keyCode);

// Events of a grid window, as the widgets report them.

// A click on grid cell (r, c); clicks on fixed cells are ignored.
void MSFlexGrid_Click(Core& core, FrameId f, std::int32_t r, std::int32_t c);
// The grid's own keys moved its current cell. The editor belongs to the cell it
// lies over, so it is hidden.
void MSFlexGrid_RowColChange(Core& core, FrameId f, std::int32_t r, std::int32_t c);
// A character typed while the grid has the focus.
void MSFlexGrid_KeyPress(Core& core, FrameId f, char32_t k);
// A character typed in the editor: true when the editor takes it.
bool txtDataEntry_KeyPress(Core& core, FrameId f, char32_t k);
// The editor's text changed (typed or pasted).
void txtDataEntry_Change(Core& core, FrameId f, std::string_view text);
// A key pressed in the editor.
void txtDataEntry_KeyDown(Core& core, FrameId f, int keyCode);

enum class EditorFocus {
  Keep,       // leave text and caret as they are
  SelectAll,  // select the whole text
  PassOn,     // the read-only cell box never keeps the focus: give it to the grid
};
// The editor or cell box gained the focus: what the widget does with it.
EditorFocus txtDataEntry_GotFocus(Core& core, FrameId f);

// The window lost its activation.
void Form_Deactivate(Core& core, FrameId f);

enum class CloseOrigin { User, Program };
// A request to close the window: it is hidden in every case, and a close by the
// user is refused (true), so the window comes back unchanged.
bool Form_QueryUnload(Core& core, FrameId f, CloseOrigin origin);

// Switches the slot between narrow and wide display and rewrites its grid.
void cmdToggleWidth_Click(Core& core, FrameId f);

}  // namespace mxb
