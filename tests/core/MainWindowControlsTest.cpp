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
  for (const std::string& name : disabled) EXPECT_TRUE(fx.core.main.Has(name)) << name;
  for (const auto& [name, control] : fx.core.main.all()) {
    EXPECT_EQ(control.enabled, disabled.count(name) == 0) << name;
  }
}

TEST(MainWindowControls, OnlyTheResultFramesStartHidden) {
  MainWindowFixture fx;
  for (int f = 0; f < kFrameCount; ++f) {
    const Control& frame = fx.core.main[Indexed("fraFrame", f)];
    const bool shown = f == 0 || f == 1 || f == 15 || f == 18;
    EXPECT_EQ(frame.visible, shown) << f;
    EXPECT_EQ(frame.text, Info(FrameAt(f)).frameCaption) << f;
  }
  for (const auto& [name, control] : fx.core.main.all()) {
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
    EXPECT_EQ(c[Indexed("cmdShow", f)].text, "Show");
    EXPECT_EQ(c[Indexed("cmdSave", f)].text, "Save");
    EXPECT_EQ(c[Indexed("cmdPrint", f)].text, "Print");
    EXPECT_EQ(c.Has(Indexed("cmdIntoA", f)), f != 0 && f != 18);
    EXPECT_EQ(c.Has(Indexed("cmdIntoB", f)), f != 1 && f != 18);
  }
  EXPECT_EQ(c["cmdIntoB(0)"].toolTip, "A into B");
  EXPECT_EQ(c["cmdIntoA(1)"].toolTip, "B into A");
  EXPECT_EQ(c["cmdIntoA(9)"].text, "==>A");
  EXPECT_EQ(c["cmdIntoA(9)"].toolTip, "into A");
  EXPECT_EQ(c["cmdIntoB(17)"].text, "==>B");
  EXPECT_EQ(c["cmdIntoB(17)"].toolTip, "into B");
}

// The count labels start empty, except the column counts of the three list slots.
TEST(MainWindowControls, CountLabelsOfTheResultFrames) {
  MainWindowFixture fx;
  for (int f = Index(FrameId::Sum); f <= Index(FrameId::Exchanges); ++f) {
    const FrameId id = FrameAt(f);
    if (id == FrameId::Created) continue;
    SCOPED_TRACE(f);
    const bool list =
        id == FrameId::Eigenvalues || id == FrameId::Solution || id == FrameId::Exchanges;
    EXPECT_EQ(fx.core.main[Info(id).rowsDisplay].text, "");
    EXPECT_EQ(fx.core.main[Info(id).colsDisplay].text, list ? "1" : "");
    EXPECT_EQ(fx.core.main[Indexed("lblRows", f)].text, "Rows:");
    EXPECT_EQ(fx.core.main[Indexed("lblCols", f)].text, "Cols:");
  }
}

TEST(MainWindowControls, DesignTextsAndTooltips) {
  struct Expected {
    const char* name;
    const char* text;
    const char* toolTip;
  };
  const Expected cases[] = {
      {"txtRowsA", "2", ""},
      {"txtColsB", "2", ""},
      {"cmdClearA", "Clear", "Zero all entries"},
      {"cmdResetB", "Reset", "Reset matrix"},
      {"cmdExchangeAandB", "A <==> B", "Exchange A and B"},
      {"Label43", "Symmetric:", ""},
      {"lblSymmetry", "", "Symmetry of A"},
      {"lblTraceOfAequals", "Trace=", ""},
      {"lblTraceOfA", "", "Trace of A"},
      {"Label3", "Definiteness:", ""},
      {"lblDefiniteness", "", "Definiteness of A"},
      {"lblDeterminantOfA", "", "Determinant of A"},
      {"txtError", ".001", "Error MUST be >0"},
      {"txtMaxcy", "100", "Limits number of main loop iterations"},
      {"txtErs", ".1", "Error MUST be >0"},
      {"txtPert", ".001", "MUST be >0"},
      {"lblPert", "Additional shift (if singularity):", ""},
      {"txtScalar", "2", "For scalar multiplication"},
      {"txtShift", "1", "For scalar shift"},
      {"lblShift", "Scalar:", ""},
      {"fraPivot", "", "Partial pivoting"},
      {"Label1", "Allow pivoting for LU factors?", ""},
      {"OptPivot(0)", "Yes", ""},
      {"cmdSaveLU", "Save LU factors", "Saves LU factors in a separate file"},
      {"txtRandLow", "-10", "Controls magnitude of elements of random matrix"},
      {"txtRandHigh", "10", "Controls magnitude of elements of random matrix"},
      {"lblRandom", "<=elements<=", ""},
      {"chkSymmetric", "Symmetric", "Create symmetric matrix"},
      {"chkIntegers", "Integers", "All elements will be integers"},
      {"OptCreate(3)", "Random", "Create matrix of random elements"},
      {"txtRowsCreated", "2", ""},
      {"fraRandom", "For random matrix", ""},
      {"txtEquations", "2", ""},
      {"txtUnknowns", "2", ""},
      {"OptSystem(2)", "Overdetermined/inconsistent", ""},
      {"cmdResetSystem", "Reset", "Reset matrix dimensions"},
      {"cmdClearSystem", "Clear", "Clear all entries"},
      {"cmdRetrieveLU", "Retrieve LU factors", ""},
      {"fraEigenControls", "Eigenvalues/eigenvectors computation", ""},
      {"fraTask", "Tasks", ""},
      {"cmdTask(18)", "Create special matrix", "Create a special matrix"},
      {"cmdShowResults", "Show Results", ""},
      {"mnuAssociate", "Associate .mxb extension with this program", ""},
  };
  MainWindowFixture fx;
  for (const Expected& e : cases) {
    const Control& c = fx.core.main[e.name];
    EXPECT_EQ(c.text, e.text) << e.name;
    EXPECT_EQ(c.toolTip, e.toolTip) << e.name;
  }
  for (std::string_view box : kMainWindowTextBoxes) EXPECT_TRUE(fx.core.main.Has(box)) << box;
}

TEST(MainWindowControls, OneOptionSelectedPerGroupAndSelectingMovesIt) {
  MainWindowFixture fx;
  ControlSet& c = fx.core.main;
  EXPECT_EQ(SelectedOption(c, "OptCreate"), 0);
  EXPECT_EQ(SelectedOption(c, "OptSystem"), 0);
  EXPECT_EQ(SelectedOption(c, "OptPivot"), 0);
  EXPECT_FALSE(c["chkSymmetric"].checked);
  EXPECT_FALSE(c["chkIntegers"].checked);

  SelectOption(c, "OptCreate", 2);
  EXPECT_EQ(SelectedOption(c, "OptCreate"), 2);
  EXPECT_FALSE(c["OptCreate(0)"].checked);
  EXPECT_EQ(SelectedOption(c, "OptSystem"), 0);  // other groups keep theirs
  SelectOption(c, "OptPivot", 1);
  EXPECT_EQ(SelectedOption(c, "OptPivot"), 1);
  EXPECT_FALSE(c["OptPivot(0)"].checked);
}

// Show brings the grid window back after the person closed or minimised it, creating
// it first when it does not exist, and leaves the main window where it is.
TEST(MainWindowEvents, ShowCreatesRestoresAndShowsWithoutRaisingTheMainWindow) {
  MainWindowFixture fx;
  ASSERT_EQ(fx.core.grids.Find(FrameId::Inverse), nullptr);
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  GridWindow* w = fx.core.grids.Find(FrameId::Inverse);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->window.visible);
  const auto shows = w->window.showCount;

  w->window.Hide();
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  EXPECT_TRUE(w->window.visible);
  EXPECT_EQ(w->window.showCount, shows + 1);
  // Shown again while visible (it may be minimised): a new show all the same.
  cmdShow_Click(fx.core, Index(FrameId::Inverse));
  EXPECT_EQ(w->window.showCount, shows + 2);

  EXPECT_EQ(fx.desktop.raises, 0);
  EXPECT_TRUE(fx.desktop.messages.empty());
  EXPECT_EQ(fx.core.grids.Find(FrameId::A), nullptr);
}

}  // namespace
}  // namespace mxb
