/*
 * Builds a fresh core over a fake desktop in each test and compares what it starts with against
 * fixed expectations: which controls are enabled, visible, captioned or selected. The control
 * tests look controls up by the names that the ctl functions and constants give, and take frame
 * captions and count displays from the frame table through Info. Option groups are then driven
 * through SelectOption and read back through SelectedOption. The last test clicks Show three times
 * on one grid window and follows its show count, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Core.h"
#include "core/Ids.h"
#include "core/mainwindow/MainWindowControls.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "support/FakeDesktop.h"
#include "support/StartStates.h"

namespace mxb {
namespace {

// core is built from desktop, so desktop has to be declared first: members are constructed in
// declaration order and destroyed in reverse.
struct MainWindowFixture {
  test::FakeDesktop desktop;
  Core core{desktop};
};

// At start only the A and B panels' Create and Retrieve, the text boxes but
// txtUnknowns, the task buttons, the options, the check boxes and the system's Create
// and Retrieve can be used.
TEST(MainWindowControls, StartDisabledExactlyAsDesigned) {
  const std::set<std::string>& disabled = mxb::test::DisabledAtStart();
  MainWindowFixture fx;
  // Without this check a misspelt name in the list would go unnoticed, because the loop below only
  // visits controls that exist.
  for (const std::string& name : disabled) EXPECT_TRUE(fx.core.main.HasName(name)) << name;
  for (const auto& [name, control] : fx.core.main.all()) {
    // Works in both directions: a listed control must be disabled and an unlisted one must be
    // enabled, so a new control that starts disabled has to be added to the list.
    EXPECT_EQ(control.enabled, disabled.count(name) == 0) << name;
  }
}

TEST(MainWindowControls, OnlyTheResultFramesStartHidden) {
  MainWindowFixture fx;
  for (int f = 0; f < kFrameCount; ++f) {
    const Control& frame = fx.core.main[ctl::fraFrame(f)];
    // 0 and 1 are the A and B frames and 18 is the system's, the same indexes the frame button
    // test below makes its exceptions for.
    const bool shown = f == 0 || f == 1 || f == 15 || f == 18;
    EXPECT_EQ(frame.visible, shown) << f;
    EXPECT_EQ(frame.text, Info(FrameAt(f)).frameCaption) << f;
  }
  for (const auto& [name, control] : fx.core.main.all()) {
    // rfind with position 0 can only match at the start, so this is a prefix test. The bracket
    // belongs to the prefix: it keeps the other fra controls, such as fraPivot and fraTask, among
    // those that must be visible.
    if (name.rfind("fraFrame(", 0) != 0) {
      EXPECT_TRUE(control.visible) << name;
    }
  }
}

// Every frame has Show, Save and Print; ==>A everywhere but in A and the system,
// ==>B everywhere but in B and the system.
TEST(MainWindowControls, FrameButtonsFollowTheSlots) {
  MainWindowFixture fx;
  const ControlSet& c = fx.core.main;
  for (int f = 0; f < kFrameCount; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(c[ctl::cmdShow(f)].text, "Show");
    EXPECT_EQ(c[ctl::cmdSave(f)].text, "Save");
    EXPECT_EQ(c[ctl::cmdPrint(f)].text, "Print");
    // Has is compared with the condition itself, so a button that should not exist fails the test
    // just as a missing one does.
    EXPECT_EQ(c.Has(ctl::cmdIntoA(f)), f != 0 && f != 18);
    EXPECT_EQ(c.Has(ctl::cmdIntoB(f)), f != 1 && f != 18);
  }
  // Between A and B the tooltip names both source and target; the other frames only name the
  // target.
  EXPECT_EQ(c[ctl::cmdIntoB(0)].toolTip, "A into B");
  EXPECT_EQ(c[ctl::cmdIntoA(1)].toolTip, "B into A");
  EXPECT_EQ(c[ctl::cmdIntoA(9)].text, "==>A");
  EXPECT_EQ(c[ctl::cmdIntoA(9)].toolTip, "into A");
  EXPECT_EQ(c[ctl::cmdIntoB(17)].text, "==>B");
  EXPECT_EQ(c[ctl::cmdIntoB(17)].toolTip, "into B");
}

// The count labels start empty, except the column counts of the three list slots.
TEST(MainWindowControls, CountLabelsOfTheResultFrames) {
  MainWindowFixture fx;
  for (int f = Index(FrameId::Sum); f <= Index(FrameId::Exchanges); ++f) {
    const FrameId id = FrameAt(f);
    // Created lies inside the index range of this loop, so it has to be skipped by hand.
    if (id == FrameId::Created) continue;
    SCOPED_TRACE(f);
    const bool list =
        id == FrameId::Eigenvalues || id == FrameId::Solution || id == FrameId::Exchanges;
    // rowsDisplay and colsDisplay hold the names of controls, so each count is reached in two
    // steps: frame table first, control set second.
    EXPECT_EQ(fx.core.main[Info(id).rowsDisplay].text, "");
    EXPECT_EQ(fx.core.main[Info(id).colsDisplay].text, list ? "1" : "");
    EXPECT_EQ(fx.core.main[ctl::lblRows(f)].text, "Rows:");
    EXPECT_EQ(fx.core.main[ctl::lblCols(f)].text, "Cols:");
  }
}

TEST(MainWindowControls, DesignTextsAndTooltips) {
  // An empty text or toolTip is an expectation too: the control must have none. It does not mean
  // that the column is left unchecked.
  struct Expected {
    ControlId name;
    const char* text;
    const char* toolTip;
  };
  const Expected cases[] = {
      {ctl::txtRowsA, "2", ""},
      {ctl::txtColsB, "2", ""},
      {ctl::cmdClearA, "Clear", "Zero all entries"},
      {ctl::cmdResetB, "Reset", "Reset matrix"},
      {ctl::cmdExchangeAandB, "A <==> B", "Exchange A and B"},
      {ctl::Label43, "Symmetric:", ""},
      {ctl::lblSymmetry, "", "Symmetry of A"},
      {ctl::lblTraceOfAequals, "Trace=", ""},
      {ctl::lblTraceOfA, "", "Trace of A"},
      {ctl::Label3, "Definiteness:", ""},
      {ctl::lblDefiniteness, "", "Definiteness of A"},
      {ctl::lblDeterminantOfA, "", "Determinant of A"},
      {ctl::txtError, ".001", "Error MUST be >0"},
      {ctl::txtMaxcy, "100", "Limits number of main loop iterations"},
      {ctl::txtErs, ".1", "Error MUST be >0"},
      {ctl::txtPert, ".001", "MUST be >0"},
      {ctl::lblPert, "Additional shift (if singularity):", ""},
      {ctl::txtScalar, "2", "For scalar multiplication"},
      {ctl::txtShift, "1", "For scalar shift"},
      {ctl::lblShift, "Scalar:", ""},
      {ctl::fraPivot, "", "Partial pivoting"},
      {ctl::Label1, "Allow pivoting for LU factors?", ""},
      {ctl::OptPivot(0), "Yes", ""},
      {ctl::cmdSaveLU, "Save LU factors", "Saves LU factors in a separate file"},
      {ctl::txtRandLow, "-10", "Controls magnitude of elements of random matrix"},
      {ctl::txtRandHigh, "10", "Controls magnitude of elements of random matrix"},
      {ctl::lblRandom, "<=elements<=", ""},
      {ctl::chkSymmetric, "Symmetric", "Create symmetric matrix"},
      {ctl::chkIntegers, "Integers", "All elements will be integers"},
      {ctl::OptCreate(3), "Random", "Create matrix of random elements"},
      {ctl::txtRowsCreated, "2", ""},
      {ctl::fraRandom, "For random matrix", ""},
      {ctl::txtEquations, "2", ""},
      {ctl::txtUnknowns, "2", ""},
      {ctl::OptSystem(2), "Overdetermined/inconsistent", ""},
      {ctl::cmdResetSystem, "Reset", "Reset matrix dimensions"},
      {ctl::cmdClearSystem, "Clear", "Clear all entries"},
      {ctl::cmdRetrieveLU, "Retrieve LU factors", ""},
      {ctl::fraEigenControls, "Eigenvalues/eigenvectors computation", ""},
      {ctl::fraTask, "Tasks", ""},
      {ctl::cmdTask(18), "Create special matrix", "Create a special matrix"},
      {ctl::cmdShowResults, "Show Results", ""},
      {ctl::mnuAssociate, "Associate .mxb extension with this program", ""},
  };
  MainWindowFixture fx;
  for (const Expected& e : cases) {
    const Control& c = fx.core.main[e.name];
    EXPECT_EQ(c.text, e.text) << e.name;
    EXPECT_EQ(c.toolTip, e.toolTip) << e.name;
  }
  for (const ControlId box : kMainWindowTextBoxes) EXPECT_TRUE(fx.core.main.Has(box)) << box;
}

TEST(MainWindowControls, OneOptionSelectedPerGroupAndSelectingMovesIt) {
  MainWindowFixture fx;
  ControlSet& c = fx.core.main;
  // The function OptCreate itself is passed, not one control's name, so that the helper can form
  // the name of each option in the group from its index.
  EXPECT_EQ(SelectedOption(c, ctl::OptCreate), 0);
  EXPECT_EQ(SelectedOption(c, ctl::OptSystem), 0);
  EXPECT_EQ(SelectedOption(c, ctl::OptPivot), 0);
  EXPECT_FALSE(c[ctl::chkSymmetric].checked);
  EXPECT_FALSE(c[ctl::chkIntegers].checked);

  SelectOption(c, ctl::OptCreate, 2);
  EXPECT_EQ(SelectedOption(c, ctl::OptCreate), 2);
  // The old option's own flag is read as well, so the test does not depend on how SelectedOption
  // searches the group.
  EXPECT_FALSE(c[ctl::OptCreate(0)].checked);
  EXPECT_EQ(SelectedOption(c, ctl::OptSystem), 0);  // other groups keep theirs
  SelectOption(c, ctl::OptPivot, 1);
  EXPECT_EQ(SelectedOption(c, ctl::OptPivot), 1);
  EXPECT_FALSE(c[ctl::OptPivot(0)].checked);
}

// Show brings the grid window back after the person closed or minimised it, creating
// it first when it does not exist, and leaves the main window where it is.
TEST(MainWindowEvents, ShowCreatesRestoresAndShowsWithoutRaisingTheMainWindow) {
  MainWindowFixture fx;
  // The first click must meet a missing window, otherwise the creating path would not be
  // exercised.
  ASSERT_EQ(fx.core.grids.Find(FrameId::Inverse), nullptr);
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  GridWindow* w = fx.core.grids.Find(FrameId::Inverse);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->window.visible);
  // Taken after the first show, so the counts below are relative to it: one more after the hidden
  // window returns, two more after the click on a visible one.
  const auto shows = w->window.showCount;

  // Hiding must not destroy the window: w is used again below without a new Find.
  w->window.Hide();
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  EXPECT_TRUE(w->window.visible);
  EXPECT_EQ(w->window.showCount, shows + 1);
  // Shown again while visible (it may be minimised): a new show all the same.
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  EXPECT_EQ(w->window.showCount, shows + 2);

  // Show stays silent even though no inverse was ever computed, and it creates no window but the
  // one asked for.
  EXPECT_EQ(fx.desktop.raises, 0);
  EXPECT_TRUE(fx.desktop.messages.empty());
  EXPECT_EQ(fx.core.grids.Find(FrameId::A), nullptr);
}

}  // namespace
}  // namespace mxb
