/*
 * Calls the grid windows' event handlers directly, with a fake desktop behind the core, and checks
 * what each call leaves behind. An edit can show in three places: the text of the grid cell, the
 * number in the slot's matrix, and the editor laid over the current cell. The tests compare these
 * separately, because a text may be rounded, half typed or out of range while the number is not. A
 * typical path is a fill through Give, a click that opens the editor, changes to its text, then a
 * key, a close or a loss of activation.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/grids/GridWindow.h"
#include "core/grids/Populate.h"
#include "support/FakeDesktop.h"
#include "support/Eigen.h"

namespace mxb {
namespace {

// A 3 by 3 matrix in slot f, shaped, filled with 1 to 9 and shown.
struct CellEditFixture : ::testing::Test {
  // Declared before core, so it is constructed first and destroyed last; core is built from it.
  test::FakeDesktop desktop;
  Core core{desktop};

  // Sets the workbook's column widths before any grid is shaped; the width toggle test compares
  // against them.
  CellEditFixture() { ComputeColumnWidths(core.wb, 1000); }

  // Entries count along the rows: in a 3 by 3 matrix (2,1) is 1·3+1 = 4 and (3,3) is 2·3+3 = 9.
  // The tests' expected values for untouched cells come from this formula, so changing it breaks
  // them.
  GridWindow& Give(FrameId f, std::int32_t rows = 3, std::int32_t cols = 3) {
    Matrix m(rows, cols);
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = (i - 1) * cols + j;
    }
    // The matrix goes into the slot first, because shaping and filling are given only the core and
    // the slot's id.
    core.wb.slot(f).data = m;
    ShapeSlotGrid(core, f);
    FillGrid(core, f);
    core.grids.Show(f);
    return core.grids.Get(f);
  }

  GridWindow& W(FrameId f) { return core.grids.Get(f); }
  // Reads the text shown in the grid, where Entry reads the number stored in the slot. Data rows
  // and columns start at 1 in both, as index 0 is the grid's header.
  std::string Cell(FrameId f, std::int32_t r, std::int32_t c) { return std::string(W(f).grid.CellText(r, c)); }
  double Entry(FrameId f, std::int32_t r, std::int32_t c) { return core.wb.slot(f).data(r, c); }

  // Sets the check box's state directly, with no click handler run, so a later edit has to read
  // the state itself.
  void SetSymmetric(bool checked) {
    core.main[ctl::chkSymmetric].checked = checked;
  }
};

TEST_F(CellEditFixture, ATypedDigitIsTheCurrentCellsTextAndEntryAtOnce) {
  GridWindow& w = Give(FrameId::A);
  // The editor last lay over (1, 1); the grid's own keys then moved to (2, 3).
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  // Hides the editor but leaves its old position behind, so the key below could go to the wrong
  // cell if that position were used.
  Form_Deactivate(core, FrameId::A);
  MSFlexGrid_RowColChange(core, FrameId::A, 2, 3);
  const std::uint64_t requests = w.focusRequests;

  MSFlexGrid_KeyPress(core, FrameId::A, U'5');

  EXPECT_EQ(Cell(FrameId::A, 2, 3), "5");
  EXPECT_EQ(Entry(FrameId::A, 2, 3), 5);
  // Still the filled value: the digit did not go to the cell the editor last lay over.
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "1");
  EXPECT_TRUE(w.editorVisible);
  EXPECT_EQ(w.editorText, "5");
  EXPECT_EQ(w.editorRow, 2);
  EXPECT_EQ(w.editorCol, 3);
  EXPECT_EQ(w.editorToolTip, "A(2,3)=5");
  EXPECT_EQ(w.focusTarget, FocusTarget::Editor);
  // Exactly one new request, counted from the snapshot taken before the key.
  EXPECT_EQ(w.focusRequests, requests + 1);
}

TEST_F(CellEditFixture, EveryTextChangeReachesTheCellAndTheEntry) {
  Give(FrameId::B);
  MSFlexGrid_Click(core, FrameId::B, 3, 2);
  struct Step {
    const char* text;
    double value;
  };
  // The cell takes the text as typed, while the entry takes the number the text begins with, or 0
  // if there is none: "1e" gives 1 and "1.2.3" gives 1.2. The filled entry here is 8 and the one
  // before "" is 1.2, so both zeros show a real write.
  const Step steps[] = {{"-", 0}, {"-2", -2}, {"1e", 1}, {".", 0}, {"1.5e3", 1500}, {"1.2.3", 1.2}, {"", 0}};
  for (const Step& s : steps) {
    txtDataEntry_Change(core, FrameId::B, s.text);
    EXPECT_EQ(Cell(FrameId::B, 3, 2), s.text);
    EXPECT_EQ(Entry(FrameId::B, 3, 2), s.value) << s.text;
  }
}

TEST_F(CellEditFixture, ATextBeyondTheDoubleRangeStaysAsTypedAndTheEntryKeepsItsValue) {
  Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 2);
  txtDataEntry_Change(core, FrameId::A, "7");
  // The 7 typed before differs from the filled 2, so the check below tells the last good value
  // from the original one.
  txtDataEntry_Change(core, FrameId::A, "1e999");
  EXPECT_EQ(Cell(FrameId::A, 1, 2), "1e999");
  EXPECT_EQ(Entry(FrameId::A, 1, 2), 7);
}

TEST_F(CellEditFixture, OnlyNumberCharactersAreTaken) {
  Give(FrameId::System);
  for (char32_t k : std::u32string(U"+-.0123456789Ee")) EXPECT_TRUE(txtDataEntry_KeyPress(core, FrameId::System, k));
  // Letters other than E and e, the space, the comma and control characters such as backspace and
  // tab are all refused here.
  for (char32_t k : std::u32string(U"aDd ,x\b\r\x1b\x16\t/é")) {
    EXPECT_FALSE(txtDataEntry_KeyPress(core, FrameId::System, k)) << static_cast<int>(k);
  }
  EXPECT_FALSE(txtDataEntry_KeyPress(core, FrameId::Sum, U'5'));  // the cell box is read-only
}

TEST_F(CellEditFixture, AnyOtherCharacterOpensTheEditorOnTheCellsOwnText) {
  GridWindow& w = Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  // Gives the old cell a text of its own, so an editor that opened on the wrong cell would show 42
  // instead of 9.
  txtDataEntry_Change(core, FrameId::A, "42");
  Form_Deactivate(core, FrameId::A);
  MSFlexGrid_RowColChange(core, FrameId::A, 3, 3);
  MSFlexGrid_KeyPress(core, FrameId::A, U'x');
  EXPECT_TRUE(w.editorVisible);
  EXPECT_EQ(w.editorText, "9");
  EXPECT_EQ(w.editorToolTip, "A(3,3)=9");
  // Closing now commits the editor's text: the cell it lies over keeps its own.
  EXPECT_TRUE(Form_QueryUnload(core, FrameId::A, CloseOrigin::User));
  EXPECT_EQ(Cell(FrameId::A, 3, 3), "9");
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "42");
}

TEST_F(CellEditFixture, AClickLaysTheEditorOverTheCellWithItsHint) {
  GridWindow& w = Give(FrameId::A);
  txtDataEntry_Change(core, FrameId::A, "ignored while hidden");
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "1");
  // Text and entry are made to disagree on purpose: the editor must show the text, and opening it
  // must not write 7.5 over 1/3.
  W(FrameId::A).grid.SetText(2, 3, "7.5");
  core.wb.A()(2, 3) = 1.0 / 3.0;
  MSFlexGrid_Click(core, FrameId::A, 2, 3);
  EXPECT_TRUE(w.editorVisible);
  EXPECT_EQ(w.editorText, "7.5");
  EXPECT_EQ(w.editorToolTip, "A(2,3)=7.5");
  EXPECT_EQ(w.focusTarget, FocusTarget::Editor);
  // Opening does not re-read the entry from its (possibly rounded) text.
  EXPECT_EQ(core.wb.A()(2, 3), 1.0 / 3.0);
  // A click on a header cell does nothing.
  MSFlexGrid_Click(core, FrameId::A, 0, 1);
  EXPECT_EQ(w.grid.currentRow, 2);
  EXPECT_EQ(w.editorRow, 2);
}

TEST_F(CellEditFixture, HintsNameTheirWindow) {
  const struct {
    FrameId f;
    const char* hint;
  } cases[] = {{FrameId::B, "B(2,1)=4"}, {FrameId::Created, "Created(2,1)=4"}, {FrameId::System, "System(2,1)=4"}};
  for (const auto& c : cases) {
    Give(c.f);
    MSFlexGrid_Click(core, c.f, 2, 1);
    EXPECT_EQ(W(c.f).editorToolTip, c.hint);
  }
}

// Left and Right step through the cells row by row, and from the first cell Left goes to the last.
// Up and Down stay in their column: in this 2 by 3 grid, Up from (1,2) goes to (2,2).
TEST_F(CellEditFixture, ArrowKeysMoveTheEditorAndWrapAround) {
  struct Case {
    std::int32_t r, c;
    int key;
    std::int32_t toR, toC;
  };
  const Case cases[] = {
      {2, 2, kKeyLeft, 2, 1},  {2, 1, kKeyLeft, 1, 3},  {1, 1, kKeyLeft, 2, 3},
      {2, 2, kKeyUp, 1, 2},    {1, 2, kKeyUp, 2, 2},    {1, 3, kKeyRight, 2, 1},
      {2, 3, kKeyRight, 1, 1}, {2, 2, kKeyRight, 2, 3}, {1, 2, kKeyDown, 2, 2},
      {2, 2, kKeyDown, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << k.r << "," << k.c << ") key " << k.key);
    GridWindow& w = Give(FrameId::A, 2, 3);
    MSFlexGrid_Click(core, FrameId::A, k.r, k.c);
    txtDataEntry_KeyDown(core, FrameId::A, k.key);
    EXPECT_EQ(w.grid.currentRow, k.toR);
    EXPECT_EQ(w.grid.currentCol, k.toC);
    EXPECT_TRUE(w.editorVisible);
    EXPECT_EQ(w.editorRow, k.toR);
    EXPECT_EQ(w.editorCol, k.toC);
    EXPECT_EQ(w.editorText, Cell(FrameId::A, k.toR, k.toC));
    EXPECT_EQ(w.focusTarget, FocusTarget::Editor);
  }
  GridWindow& w = W(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  // Neither code may move the editor. From (1,1) each arrow would lead to another cell, so a code
  // mistaken for an arrow would show.
  txtDataEntry_KeyDown(core, FrameId::A, 13);
  txtDataEntry_KeyDown(core, FrameId::A, 36);
  EXPECT_EQ(w.grid.currentRow, 1);
  EXPECT_EQ(w.grid.currentCol, 1);
}

TEST_F(CellEditFixture, TheEditorSelectsItsTextFromTheSecondFocusOn) {
  Give(FrameId::B);
  Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::A), EditorFocus::Keep);
  MSFlexGrid_Click(core, FrameId::A, 1, 2);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::A), EditorFocus::SelectAll);
  // A number character that opened the editor stays unselected; the next is selected again.
  Form_Deactivate(core, FrameId::A);
  MSFlexGrid_KeyPress(core, FrameId::A, U'-');
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::A), EditorFocus::Keep);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::A), EditorFocus::SelectAll);
  // Each window has its own flag, and a destroyed window does not reset it.
  MSFlexGrid_Click(core, FrameId::B, 1, 1);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::B), EditorFocus::Keep);
  core.grids.Destroy(FrameId::A);
  Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::A), EditorFocus::SelectAll);
}

TEST_F(CellEditFixture, LosingTheActivationHidesTheEditorWithoutCommit) {
  GridWindow& w = Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  // The change itself writes the cell and the entry, so hiding the editor has nothing left to
  // commit; the 9 sent afterwards is dropped.
  txtDataEntry_Change(core, FrameId::A, "8");
  Form_Deactivate(core, FrameId::A);
  EXPECT_FALSE(w.editorVisible);
  txtDataEntry_Change(core, FrameId::A, "9");
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "8");
  EXPECT_EQ(core.wb.A()(1, 1), 8);
}

TEST_F(CellEditFixture, ClosingHidesTheWindowAndTheUsersCloseIsRefused) {
  GridWindow& w = Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 2, 2);
  txtDataEntry_Change(core, FrameId::A, "1e3");
  // True refuses the close and false lets it go on; the window is hidden either way.
  EXPECT_TRUE(Form_QueryUnload(core, FrameId::A, CloseOrigin::User));
  EXPECT_FALSE(w.window.visible);
  EXPECT_FALSE(w.editorVisible);
  core.grids.Show(FrameId::A);
  // The same object comes back after the refused close, so references to the window stay valid and
  // the typed text is still in its grid.
  EXPECT_EQ(&core.grids.Get(FrameId::A), &w);
  EXPECT_EQ(Cell(FrameId::A, 2, 2), "1e3");
  EXPECT_EQ(core.wb.A()(2, 2), 1000);
  EXPECT_FALSE(Form_QueryUnload(core, FrameId::A, CloseOrigin::Program));
  EXPECT_FALSE(w.window.visible);
}

TEST_F(CellEditFixture, ToggleWidthRewritesEveryDataCellAndTheDataColumnWidths) {
  GridWindow& w = Give(FrameId::A, 2, 2);
  MSFlexGrid_Click(core, FrameId::A, 1, 1);
  txtDataEntry_Change(core, FrameId::A, "1e3");
  core.wb.A()(2, 2) = 1.0 / 3.0;
  // A width of its own for the header column, to show that the toggle changes only the data
  // columns.
  w.grid.SetColumnWidth(0, 500);

  cmdToggleWidth_Click(core, FrameId::A);
  EXPECT_FALSE(w.editorVisible);
  EXPECT_TRUE(core.wb.slot(FrameId::A).wide);
  // The texts are rebuilt from the entries, so the typed "1e3" becomes "1000" and does not return
  // on the second toggle. One third shows 15 digits when wide and 7 when narrow.
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "1000");
  EXPECT_EQ(Cell(FrameId::A, 2, 2), "0.333333333333333");
  EXPECT_EQ(w.grid.ColumnWidth(0), 500);
  EXPECT_EQ(w.grid.ColumnWidth(1), core.wb.WideColumnWidth);
  EXPECT_EQ(w.grid.ColumnWidth(2), core.wb.WideColumnWidth);

  cmdToggleWidth_Click(core, FrameId::A);
  EXPECT_FALSE(core.wb.slot(FrameId::A).wide);
  EXPECT_EQ(Cell(FrameId::A, 1, 1), "1000");
  EXPECT_EQ(Cell(FrameId::A, 2, 2), "0.3333333");
  EXPECT_EQ(w.grid.ColumnWidth(2), core.wb.NarrowColumnWidth);
  // The rounded text is not read back, so toggling loses no digits of the entry.
  EXPECT_EQ(core.wb.A()(2, 2), 1.0 / 3.0);
}

TEST_F(CellEditFixture, TheMapOfExchangesHasNoToggle) {
  core.wb.slot(FrameId::Exchanges).data = Matrix(2, 1);
  ShapeSlotGrid(core, FrameId::Exchanges);
  FillGrid(core, FrameId::Exchanges);
  cmdToggleWidth_Click(core, FrameId::Exchanges);
  EXPECT_FALSE(core.wb.slot(FrameId::Exchanges).wide);
}

TEST_F(CellEditFixture, TheCreatedMatrixIsMirroredWhileSymmetricIsChecked) {
  Give(FrameId::Created);
  SetSymmetric(true);
  MSFlexGrid_Click(core, FrameId::Created, 1, 2);
  txtDataEntry_Change(core, FrameId::Created, "3");
  EXPECT_EQ(Cell(FrameId::Created, 1, 2), "3");
  EXPECT_EQ(Cell(FrameId::Created, 2, 1), "3");
  EXPECT_EQ(Entry(FrameId::Created, 1, 2), 3);
  EXPECT_EQ(Entry(FrameId::Created, 2, 1), 3);
  // A diagonal cell is its own mirror, so the edit must simply hold.
  MSFlexGrid_Click(core, FrameId::Created, 3, 3);
  txtDataEntry_Change(core, FrameId::Created, "-4");
  EXPECT_EQ(Entry(FrameId::Created, 3, 3), -4);

  SetSymmetric(false);
  MSFlexGrid_Click(core, FrameId::Created, 3, 1);
  txtDataEntry_Change(core, FrameId::Created, "6");
  // Still the 3 from the filling, as the box was unchecked when (3,1) changed.
  EXPECT_EQ(Cell(FrameId::Created, 1, 3), "3");
  EXPECT_EQ(Entry(FrameId::Created, 1, 3), 3);

  // Only the created matrix is mirrored.
  SetSymmetric(true);
  Give(FrameId::A);
  MSFlexGrid_Click(core, FrameId::A, 1, 2);
  txtDataEntry_Change(core, FrameId::A, "5");
  // The filled value of (2,1), untouched by the 5 typed at (1,2).
  EXPECT_EQ(Entry(FrameId::A, 2, 1), 4);
}

// In a 2 by 3 matrix the mirror of (1,3) would be (3,1), a row that is not there. The edit itself
// must still be stored.
TEST_F(CellEditFixture, AMirroredCellThatDoesNotExistIsNotWritten) {
  Give(FrameId::Created, 2, 3);
  SetSymmetric(true);
  MSFlexGrid_Click(core, FrameId::Created, 1, 3);
  txtDataEntry_Change(core, FrameId::Created, "8");
  EXPECT_EQ(Entry(FrameId::Created, 1, 3), 8);
  // The header row and two data rows: the grid was not enlarged to make room for the mirror.
  EXPECT_EQ(W(FrameId::Created).grid.rows(), 3);
  EXPECT_EQ(Cell(FrameId::Created, 3, 1), "");
}

TEST_F(CellEditFixture, TheCellBoxShowsTheClickedCellAndNeverTakesTheFocus) {
  GridWindow& w = Give(FrameId::Sum);
  const std::uint64_t requests = w.focusRequests;
  MSFlexGrid_Click(core, FrameId::Sum, 2, 1);
  EXPECT_TRUE(w.editorVisible);
  EXPECT_EQ(w.editorText, "4");
  EXPECT_EQ(w.editorToolTip, "(2,1)=4");
  // The box opens without asking for the focus, unlike the editor of an editable grid, and passes
  // on any focus it gets.
  EXPECT_EQ(w.focusRequests, requests);
  EXPECT_EQ(txtDataEntry_GotFocus(core, FrameId::Sum), EditorFocus::PassOn);
  // Nothing typed reaches a display grid.
  MSFlexGrid_KeyPress(core, FrameId::Sum, U'7');
  txtDataEntry_Change(core, FrameId::Sum, "7");
  EXPECT_EQ(Cell(FrameId::Sum, 2, 1), "4");
  EXPECT_EQ(Entry(FrameId::Sum, 2, 1), 4);
  // Closing leaves the box alone; losing the activation hides it.
  EXPECT_TRUE(Form_QueryUnload(core, FrameId::Sum, CloseOrigin::User));
  EXPECT_TRUE(w.editorVisible);
  Form_Deactivate(core, FrameId::Sum);
  EXPECT_FALSE(w.editorVisible);
}

TEST_F(CellEditFixture, TheEigenvectorHintCountsRowsFromTheComponents) {
  EigenResult& e = test::EmptyEigenResult(core.wb, 3, 2);
  // Written before the grid is filled, since the cell's text is made from the entry at that time.
  e.eigenvectors(2, 2) = 0.25;
  ShapeSlotGrid(core, FrameId::Eigenvectors);
  FillGrid(core, FrameId::Eigenvectors);
  // The components start at grid row 2, so grid row 3 holds component 2, and the hint names the
  // component's row.
  MSFlexGrid_Click(core, FrameId::Eigenvectors, 3, 2);
  EXPECT_EQ(W(FrameId::Eigenvectors).editorToolTip, "(2,2)=0.25");
}

TEST_F(CellEditFixture, WindowsWithoutABoxIgnoreClicks) {
  for (FrameId f : {FrameId::Eigenvalues, FrameId::Solution, FrameId::Exchanges}) {
    core.wb.slot(f).data = Matrix(2, 1);
    if (f == FrameId::Eigenvalues) core.wb.eigen.foundCount = 2;
    ShapeSlotGrid(core, f);
    GridWindow& w = core.grids.Get(f);
    // Row 1 and the last column make this a data cell, so the click is not ignored merely for
    // landing on a header.
    MSFlexGrid_Click(core, f, 1, w.grid.cols() - 1);
    EXPECT_FALSE(w.editorVisible) << Info(f).window;
  }
}

}  // namespace
}  // namespace mxb
