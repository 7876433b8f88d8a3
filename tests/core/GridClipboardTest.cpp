/*
 * Checks how a grid's numbers go out as text and how pasted text comes in. A test puts a matrix
 * into a Core, copies or pastes, and compares the text, the stored entries, the cell texts or the
 * messages. Copying follows the selection; pasting starts at the current cell and, when refused,
 * leaves the matrix as it was. The fake desktop holds the clipboard and gathers the messages, so
 * no real clipboard takes part.
 */
#include "core/grids/GridClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Lifecycle.h"
#include "core/Publish.h"
#include "core/ResultsLog.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

struct ClipboardTest : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  void CreateA(const char* rows, const char* cols) {
    core.main[ctl::txtRowsA].text = std::string(rows);
    core.main[ctl::txtColsA].text = std::string(cols);
    cmdCreateA_Click(core);
  }
  GridWindow& WindowOf(FrameId f) { return core.grids.Get(f); }
};

TEST_F(ClipboardTest, CopiesTheWholeMatrixInEachFormWithTheShortestExactDigits) {
  // Each number takes the fewest digits that read back to the same double: 1/3 needs sixteen,
  // while 0.1 stays 0.1 although its binary value is not exact.
  PublishMatrix(core, FrameId::Product, Rows({{1, -2.5}, {0.1, 1.0 / 3.0}}));
  EXPECT_EQ(CopyText(core, FrameId::Product, CopyForm::Tabs), "1\t-2.5\n0.1\t0.3333333333333333\n");
  EXPECT_EQ(CopyText(core, FrameId::Product, CopyForm::LaTeX),
            "\\begin{bmatrix}\n1 & -2.5 \\\\\n0.1 & 0.3333333333333333\n\\end{bmatrix}\n");
  EXPECT_EQ(CopyText(core, FrameId::Product, CopyForm::ArrayLiteral), "[1 -2.5; 0.1 0.3333333333333333]");

  CopyCells(core, FrameId::Product, CopyForm::ArrayLiteral);
  EXPECT_EQ(desktop.clipboard, "[1 -2.5; 0.1 0.3333333333333333]");
}

TEST_F(ClipboardTest, CopiesOnlyTheSelectedDataCells) {
  PublishMatrix(core, FrameId::Sum, Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  // The range is given as row, column, row, column of the grid, with the headers at 0; {2, 2, 3,
  // 3} is therefore the block 5 6 over 8 9.
  MSFlexGrid_SelChange(core, FrameId::Sum, CellRange{2, 2, 3, 3});
  EXPECT_EQ(CopyText(core, FrameId::Sum, CopyForm::Tabs), "5\t6\n8\t9\n");
  // A selection reaching into the headers keeps to the numbers.
  MSFlexGrid_SelChange(core, FrameId::Sum, CellRange{0, 0, 2, 1});
  EXPECT_EQ(CopyText(core, FrameId::Sum, CopyForm::Tabs), "1\n4\n");
  // One cell is what a click selects: it stands for no selection, the whole matrix.
  MSFlexGrid_SelChange(core, FrameId::Sum, CellRange{2, 2, 2, 2});
  EXPECT_EQ(CopyText(core, FrameId::Sum, CopyForm::Tabs), "1\t2\t3\n4\t5\t6\n7\t8\t9\n");
  MSFlexGrid_SelChange(core, FrameId::Sum, std::nullopt);
  EXPECT_EQ(CopyText(core, FrameId::Sum, CopyForm::ArrayLiteral), "[1 2 3; 4 5 6; 7 8 9]");
  EXPECT_EQ(core.wb.slot(FrameId::Sum).data, Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
}

TEST_F(ClipboardTest, ListsAndEigenvectorsCopyTheNumbersTheyShow) {
  PublishMatrix(core, FrameId::Solution, Rows({{1.5}, {-2}}));
  EXPECT_EQ(CopyText(core, FrameId::Solution, CopyForm::Tabs), "1.5\n-2\n");

  EigenResult& e = core.wb.eigen;
  e.order = 2;
  e.foundCount = 2;
  e.eigenvalues = Rows({{3}, {1}});
  e.positions = Rows({{2}, {1}});
  e.eigenvectors = Rows({{0.6, 9}, {0.8, 9}});
  e.statuses = Rows({{0}, {1}});  // the second did not converge and is not shown
  PublishSlot(core, FrameId::Eigenvectors);
  // The column that is not shown keeps its place: an empty field after the tab in plain text, NaN
  // in the literal, where a gap would change the number of columns. The 9s stored for it must not
  // appear.
  EXPECT_EQ(CopyText(core, FrameId::Eigenvectors, CopyForm::Tabs), "0.6\t\n0.8\t\n");
  EXPECT_EQ(CopyText(core, FrameId::Eigenvectors, CopyForm::ArrayLiteral), "[0.6 NaN; 0.8 NaN]");
}

// Pasting at A(1,1) of a 3 by 3 A whose entries are all 9.
TEST_F(ClipboardTest, PastedBlocksGoInAsTypedOrAreRefusedWhole) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // nullptr: pasted
    Matrix expected;
  };
  const Matrix nines = Rows({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  // The other separators decide what a comma means: in "1,2,3" it parts three cells, but next to a
  // tab or a semicolon it is a decimal sign, so "1,5" before a tab is the single entry 1.5. A run
  // of blanks counts as one separator.
  const Case cases[] = {
      {"tabs", "1\t2\n3\t4", nullptr, Rows({{1, 2, 9}, {3, 4, 9}, {9, 9, 9}})},
      {"commas", "1,2,3", nullptr, Rows({{1, 2, 3}, {9, 9, 9}, {9, 9, 9}})},
      {"semicolons and blanks", "1 ; 2\n 3;4 ", nullptr, Rows({{1, 2, 9}, {3, 4, 9}, {9, 9, 9}})},
      {"blanks", "1   2  -3e2\n.5", nullptr, Rows({{1, 2, -300}, {0.5, 9, 9}, {9, 9, 9}})},
      {"CR LF and a trailing line end", "1\t2\r\n3\t4\r\n", nullptr, Rows({{1, 2, 9}, {3, 4, 9}, {9, 9, 9}})},
      {"comma decimals between tabs", "1,5\t-2,25", nullptr, Rows({{1.5, -2.25, 9}, {9, 9, 9}, {9, 9, 9}})},
      {"comma decimals between semicolons", "0,1;2", nullptr, Rows({{0.1, 2, 9}, {9, 9, 9}, {9, 9, 9}})},
      {"a word", "1\t2\n3\tabc",
       "Row 2, column 2 of the pasted block is not a number: \"abc\". Nothing was pasted.", nines},
      {"an empty cell", "1\t\t2", "Row 1, column 2 of the pasted block is empty. Nothing was pasted.", nines},
      {"beyond the double range", "1e999",
       "Row 1, column 1 of the pasted block, 1e999, is beyond the range of the numbers a matrix "
       "holds. Nothing was pasted.",
       nines},
      {"too wide", "1 2 3 4",
       "Row 1, column 4 of the pasted block falls outside matrix A when the block is pasted at "
       "A(1,1); matrix A has 3 rows and 3 columns. Nothing was pasted.",
       nines},
      {"too tall", "1\n2\n3\n4",
       "Row 4, column 1 of the pasted block falls outside matrix A when the block is pasted at "
       "A(1,1); matrix A has 3 rows and 3 columns. Nothing was pasted.",
       nines},
      {"an empty clipboard", "", "There are no numbers to paste: the clipboard holds none. Nothing was pasted.",
       nines},
      {"only line ends", "\r\n\n", "There are no numbers to paste: the clipboard holds none. Nothing was pasted.",
       nines},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::FakeDesktop d;
    Core c(d);
    PublishMatrix(c, FrameId::A, nines);
    d.clipboard = k.text;
    PasteCells(c, FrameId::A);
    EXPECT_EQ(c.wb.A(), k.expected);
    if (k.message == nullptr) {
      EXPECT_TRUE(d.messages.empty()) << d.lastText();
    } else {
      ASSERT_EQ(d.messages.size(), 1u);
      EXPECT_EQ(d.messages[0].text, k.message);
      EXPECT_EQ(d.messages[0].icon, MessageIcon::Critical);
      // In the case of a word, the 1 meant for this cell is good and the fault comes only at row
      // 2, column 2, so a paste that wrote while it was still reading would show 1 here.
      EXPECT_EQ(c.grids.Get(FrameId::A).grid.CellText(1, 1), "9") << "no cell changed";
    }
  }
}

TEST_F(ClipboardTest, APasteStartsAtTheCurrentCellShowsWhatWasTypedAndClosesTheEditor) {
  CreateA("2", "3");
  GridWindow& w = WindowOf(FrameId::A);
  // From (2, 2) of a 2 by 3 matrix just one row and two columns are left, which the pasted pair
  // fills exactly.
  w.grid.currentRow = 2;
  w.grid.currentCol = 2;
  OpenCellEditor(core, FrameId::A);
  // Text still open in the editor over the first cell of the block; if a later commit wrote it,
  // 1.5 would turn into 77.
  w.editorText = "77";

  EXPECT_TRUE(PasteText(core, FrameId::A, "1,5\t2e1", "the clipboard"));
  EXPECT_EQ(core.wb.A(), Rows({{0, 0, 0}, {0, 1.5, 20}}));
  EXPECT_EQ(w.grid.CellText(2, 2), "1.5");
  EXPECT_EQ(w.grid.CellText(2, 3), "2e1") << "the cell shows the entry as typed";
  EXPECT_FALSE(w.editorVisible);
  CommitCellEdit(core, FrameId::A);  // a late close of the editor writes nothing now
  EXPECT_EQ(core.wb.A()(2, 2), 1.5);
}

TEST_F(ClipboardTest, ASymmetricSpecialMatrixTakesTheMirroredCellsAsWhenTyped) {
  core.main[ctl::chkSymmetric].checked = true;
  PublishMatrix(core, FrameId::Created, Matrix(3, 3));
  // The row goes into (1, 1) to (1, 3), and with the box checked the entries reach their mirrored
  // places as well: 2 goes to (2, 1) and 3 to (3, 1).
  EXPECT_TRUE(PasteText(core, FrameId::Created, "1 2 3", "the clipboard"));
  EXPECT_EQ(core.wb.slot(FrameId::Created).data, Rows({{1, 2, 3}, {2, 0, 0}, {3, 0, 0}}));
}

TEST_F(ClipboardTest, OnlyTheEditableGridsTakeAPaste) {
  PublishMatrix(core, FrameId::Inverse, Rows({{1, 2}, {3, 4}}));
  desktop.clipboard = "5\t6";
  PasteCells(core, FrameId::Inverse);
  EXPECT_EQ(core.wb.slot(FrameId::Inverse).data, Rows({{1, 2}, {3, 4}}));
}

TEST_F(ClipboardTest, CopyThenPasteGivesBackEveryBit) {
  // Values that a careless text form loses: a sum that needs seventeen digits, a negative zero,
  // subnormal numbers down to the smallest one, and the largest finite double.
  const Matrix awkward = Rows({{0.1 + 0.2, -0.0, 1e-310}, {1.7976931348623157e308, 5e-324, -1.0 / 7.0}});
  PublishMatrix(core, FrameId::Transpose, awkward);
  CopyCells(core, FrameId::Transpose, CopyForm::Tabs);
  CreateA("2", "3");
  PasteCells(core, FrameId::A);
  EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
  // Compared as bytes because == takes -0.0 and 0.0 for equal; six is the number of entries in 2
  // by 3.
  EXPECT_EQ(std::memcmp(core.wb.A().data(), awkward.data(), 6 * sizeof(double)), 0);
}

TEST_F(ClipboardTest, ResultsLinesCopyAsLines) {
  AppendLine(core, "first");
  AppendLine(core, "second");
  AppendLine(core, "third");
  // An empty list of lines stands for the whole log; otherwise the numbers count from 0, so {0, 2}
  // takes the first and the third.
  CopyResultsLines(core, {});
  EXPECT_EQ(desktop.clipboard, "first\nsecond\nthird\n");
  CopyResultsLines(core, {0, 2});
  EXPECT_EQ(desktop.clipboard, "first\nthird\n");
}

}  // namespace
}  // namespace mxb
