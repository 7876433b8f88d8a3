// The special matrix as the frame "Special matrix" makes it, and the column box
// that follows the row box while the matrix must be square.
#include <gtest/gtest.h>

#include <string>

#include "core/Dispatch.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/tasks/CreatedMatrix.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// The desktop is declared before the core because members are constructed in order and Core is
// built on the desktop. Each test gets a fresh pair, so settings and messages do not leak from one
// test into another.
struct SpecialMatrixTask : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }
  // Selecting and clicking are two steps. The click handler is what ties or frees the column box,
  // so a test that calls SelectOption alone changes the kind of matrix and leaves both boxes as
  // they were.
  void Option(int index) {
    SelectOption(core.main, ctl::OptCreate, index);
    OptCreate_Click(core, index);
  }
  void Symmetric(bool checked) {
    c(ctl::chkSymmetric).checked = checked;
    chkSymmetric_Click(core);
  }
  // The text is set before the change handler runs, because the handler takes the row count from
  // the box. A plain assignment to the text, as in the table tests, does not touch the column box.
  void TypeRows(const char* text) {
    c(ctl::txtRowsCreated).text = text;
    txtRowsCreated_Change(core);
  }
  void Create() { cmdTask_Click(core, Task::SpecialMatrix); }
  // This is a reference to the live slot, so a later Create changes what it shows. A test that
  // compares two runs has to copy the matrix first.
  const Matrix& Created() { return core.wb.slot(FrameId::Created).data; }
};

TEST_F(SpecialMatrixTask, TheDefaultsMakeATwoByTwoOfZeroesAndEnableTheFrame) {
  Create();
  EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
  EXPECT_EQ(Created(), Rows({{0, 0}, {0, 0}}));
  EXPECT_TRUE(core.wb.exists(FrameId::Created));
  for (const ControlArray button :
       {ctl::cmdPrint, ctl::cmdShow, ctl::cmdSave, ctl::cmdIntoA, ctl::cmdIntoB}) {
    EXPECT_TRUE(c(button(15)).enabled) << button(15);
  }
  // An assertion that ends the test is needed here, since the next line dereferences the pointer.
  ASSERT_NE(core.grids.Find(FrameId::Created), nullptr);
  EXPECT_TRUE(core.grids.Find(FrameId::Created)->window.visible);
  EXPECT_EQ(core.grids.Get(FrameId::Created).grid.CellText(2, 2), "0");
  EXPECT_EQ(desktop.eventPumps, 1) << "the window is drawn once before the handler ends";
}

TEST_F(SpecialMatrixTask, KindsAndCounts) {
  struct Case {
    const char* name;
    int option;
    const char* rows;
    const char* cols;
    Matrix expected;
  };
  // The last row shows the rounding: 2.5 and 1.5 both lie halfway between whole numbers and both
  // go to the even neighbour 2, so the result is 2 by 2 and not 3 by 2.
  const Case cases[] = {
      {"ones 2 by 4", 1, "2", "4", Rows({{1, 1, 1, 1}, {1, 1, 1, 1}})},
      {"identity 3", 2, "3", "3", Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
      {"zeroes 1 by 3", 0, "1", "3", Rows({{0, 0, 0}})},
      {"counts rounded half to even", 1, "2.5", "1.5", Rows({{1, 1}, {1, 1}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SelectOption(core.main, ctl::OptCreate, k.option);
    c(ctl::txtRowsCreated).text = k.rows;
    c(ctl::txtColsCreated).text = k.cols;
    Create();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
    EXPECT_EQ(Created(), k.expected);
    // Create writes the counts it used back into the boxes, so "2.5" reads "2" afterwards.
    EXPECT_EQ(c(ctl::txtRowsCreated).text, std::to_string(k.expected.rows()));
    EXPECT_EQ(c(ctl::txtColsCreated).text, std::to_string(k.expected.cols()));
  }
}

TEST_F(SpecialMatrixTask, AnIdentityWithMoreRowsThanColumnsGetsItsSquarePart) {
  // Possible when the boxes were set while "Identity" was selected, as a project does.
  SelectOption(core.main, ctl::OptCreate, 2);
  c(ctl::txtRowsCreated).text = "3";
  c(ctl::txtColsCreated).text = "2";
  Create();
  // Ones stand at (1,1) and (2,2); the third row has no diagonal entry within two columns and
  // stays zero.
  EXPECT_EQ(Created(), Rows({{1, 0}, {0, 1}, {0, 0}}));
}

TEST_F(SpecialMatrixTask, RandomEntriesFromTheSeededGenerator) {
  Option(3);
  Symmetric(true);
  c(ctl::chkIntegers).checked = true;
  TypeRows("4");
  desktop.seed = 99;
  Create();
  ASSERT_TRUE(desktop.messages.empty()) << desktop.lastText();
  // A copy, because the next runs overwrite the slot this is compared with.
  const Matrix first = Created();
  ASSERT_EQ(first.rows(), 4);
  ASSERT_EQ(first.cols(), 4);
  for (std::int32_t i = 1; i <= 4; ++i) {
    for (std::int32_t j = 1; j <= 4; ++j) {
      EXPECT_EQ(first(i, j), first(j, i));
      EXPECT_TRUE(first(i, j) >= -10 && first(i, j) <= 10) << first(i, j);
      // The cast to int drops any fraction, so the two sides agree just for whole numbers. This is
      // the check that the "integers" box had its effect.
      EXPECT_EQ(first(i, j), static_cast<double>(static_cast<int>(first(i, j))));
    }
  }
  // The bounds were not typed in this test, so these are the defaults: -10 and 10, with the
  // difference 10 - (-10) = 20 stored beside them.
  EXPECT_EQ(core.wb.randLow, -10.0);
  EXPECT_EQ(core.wb.randHigh, 10.0);
  EXPECT_EQ(core.wb.randDifference, 20.0);

  // The seed is still 99. The equality holds because each run seeds the generator anew; a
  // generator that carried on from the first run would give other entries.
  Create();
  EXPECT_EQ(Created(), first) << "the same seed gives the same matrix";
  desktop.seed = 100;
  Create();
  EXPECT_NE(Created(), first) << "another clock seed gives another matrix";
}

TEST_F(SpecialMatrixTask, EqualBoundsGiveThatValueEverywhere) {
  Option(3);
  // With both bounds at 5 the range is 0, so a random draw has nowhere to go but 5.
  c(ctl::txtRandLow).text = "5";
  c(ctl::txtRandHigh).text = "5";
  Create();
  EXPECT_EQ(Created(), Rows({{5, 5}, {5, 5}}));
}

TEST_F(SpecialMatrixTask, UnusableCountsAreRefusedAndTheSlotStays) {
  struct Case {
    const char* rows;
    const char* cols;
    const char* message;
  };
  // "0.4" is refused because it rounds to 0, and text without a number gets the same message as a
  // count out of range. In the last row each count is allowed alone, but 5000 times 5000 is
  // 25000000 entries, above the limit of 16777216.
  const Case cases[] = {
      {"", "2", "Please type the number of rows of the special matrix, from 1 to 16777216."},
      {"abc", "2", "Please type the number of rows of the special matrix, from 1 to 16777216."},
      {"0", "2", "Please type the number of rows of the special matrix, from 1 to 16777216."},
      {"-3", "2", "Please type the number of rows of the special matrix, from 1 to 16777216."},
      {"0.4", "2", "Please type the number of rows of the special matrix, from 1 to 16777216."},
      {"2", "1e30", "Please type the number of columns of the special matrix, from 1 to 16777216."},
      {"5000", "5000",
       "The special matrix cannot have 5000 rows and 5000 columns: at most 16777216 entries are "
       "allowed."},
  };
  // Ones are made first so that an untouched slot can be told from one refilled with the default
  // zeroes.
  SelectOption(core.main, ctl::OptCreate, 1);
  Create();
  // The count is taken after the good run; if it stays the same, a refusal has not shown the
  // window again.
  const std::uint64_t shown = core.grids.Get(FrameId::Created).window.showCount;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rows);
    desktop.messages.clear();
    c(ctl::txtRowsCreated).text = k.rows;
    c(ctl::txtColsCreated).text = k.cols;
    Create();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, k.message);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(Created(), Rows({{1, 1}, {1, 1}}));
    EXPECT_EQ(core.grids.Get(FrameId::Created).window.showCount, shown);
  }
}

TEST_F(SpecialMatrixTask, BoundsWhoseRangeOverflowsAreAFault) {
  // This run makes zeroes and needs no bounds, so the stored upper bound is still 0 when the
  // faults come.
  Create();
  Option(3);
  // In the first pair each bound fits a double, but their difference of 2e308 exceeds the largest
  // one, about 1.8e308. In the second pair the upper bound itself is too large.
  for (auto [low, high] : {std::pair{"-1e308", "1e308"}, std::pair{"0", "1e999"}}) {
    SCOPED_TRACE(high);
    desktop.messages.clear();
    c(ctl::txtRandLow).text = low;
    c(ctl::txtRandHigh).text = high;
    Create();
    EXPECT_EQ(desktop.lastText(),
              "Create special matrix could not be computed: the arithmetic met overflow. The "
              "previous result is kept.");
    EXPECT_EQ(Created(), Rows({{0, 0}, {0, 0}}));
    // The bounds are kept back together with the matrix: a failed run stores neither.
    EXPECT_EQ(core.wb.randHigh, 0.0);
  }
}

TEST_F(SpecialMatrixTask, TheColumnBoxFollowsTheRowsWhileTheMatrixMustBeSquare) {
  Control& cols = c(ctl::txtColsCreated);
  c(ctl::txtColsCreated).text = "5";
  TypeRows("3");
  EXPECT_EQ(cols.text, "5") << "a free box keeps its text";

  // Choosing Identity copies the row count at once, without waiting for the next change of the row
  // box, so "5" becomes "3".
  Option(2);
  EXPECT_EQ(cols.text, "3");
  EXPECT_FALSE(cols.enabled);
  TypeRows("4");
  EXPECT_EQ(cols.text, "4");

  Option(3);
  EXPECT_TRUE(cols.enabled) << "Random without Symmetric frees the box";
  EXPECT_EQ(cols.text, "4");

  Symmetric(true);
  EXPECT_FALSE(cols.enabled);
  TypeRows("6");
  EXPECT_EQ(cols.text, "6");
  // Identity and Symmetric each hold the column box on their own. It is freed when neither
  // applies, so leaving one of them must not enable it while the other is still in force.
  Option(1);
  EXPECT_FALSE(cols.enabled) << "Symmetric still holds the box";
  Symmetric(false);
  EXPECT_TRUE(cols.enabled);

  // The same rule from the other side: clearing Symmetric has to look at the selected option
  // before it frees the box.
  Option(2);
  Symmetric(true);
  Symmetric(false);
  EXPECT_FALSE(cols.enabled) << "Identity still holds the box";
  Option(0);
  EXPECT_TRUE(cols.enabled);
}

}  // namespace
}  // namespace mxb
