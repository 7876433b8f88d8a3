/*
 * Drives the panel for linear systems through its event handlers and checks slots, controls,
 * grids, log and messages. A system takes a fixed path: choose a mode, type the counts, create a
 * zero matrix of that shape, put in the numbers, solve. Mode 0 solves a square system in one shot,
 * mode 1 takes right-hand sides for saved LU factors, and mode 2 solves an overdetermined system
 * by normal equations. Refusals, faults, cancelling and lack of memory are checked for what they
 * must leave unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/NumberText.h"
#include "core/ResultsLog.h"
#include "core/systems/Solvers.h"
#include "core/systems/SystemPanel.h"
#include "support/AllocationFailure.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

constexpr FrameId kSystem = FrameId::System;
constexpr FrameId kSolution = FrameId::Solution;

const std::string kRuler(RulerLine());
const std::vector<std::string> kDependent = {
    "ERROR:", "AT LEAST ONE EQUATION IS LINEARLY DEPENDENT",
    "SO THE SYSTEM HAS INFINITELY MANY SOLUTIONS.", kRuler};
const std::vector<std::string> kInconsistent = {"ERROR:", "THE SYSTEM IS INCONSISTENT.", kRuler};

// The saved factors of A = rows (2, 1) and (4, 3), and of the singular rows (1, 2)
// and (2, 4), both factored with pivoting.
struct Factors {
  // Row i of map names the row of A that pivoting put in place i, so right-hand sides must be
  // reordered by it before the substitutions.
  Matrix l, u, map;
};
// l times u gives the rows (4, 3) and (2, 1), which are rows 2 and 1 of A, as the map says.
const Factors kRegular{Rows({{1, 0}, {0.5, 1}}), Rows({{4, 3}, {0, -0.5}}), Rows({{2}, {1}})};
// Here the product gives (2, 4) and (1, 2). The zero in the last place of u is the missing pivot.
const Factors kSingular{Rows({{1, 0}, {0.5, 1}}), Rows({{2, 4}, {0, 0}}), Rows({{2}, {1}})};

// A fresh workbench with the person's ways into the panel.
struct Panel {
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }

  // A click on OptSystem(mode), as the window reports it.
  void Mode(int mode) {
    // The option buttons change first and the handler runs second, so the handler sees the new
    // choice.
    SelectOption(core.main, ctl::OptSystem, mode);
    OptSystem_Click(core, mode);
  }
  void TypeEquations(const char* text) {
    // Setting the text does not run the change handler by itself, so it is called explicitly.
    // Tests that only want a text in the box set it directly.
    c(ctl::txtEquations).text = text;
    txtEquations_Change(core);
  }
  void Save(const Factors& f) {
    // Replaces factors, map and flag together but touches no control. The mode has to be clicked
    // afterwards for the boxes and buttons to follow the new factors.
    core.wb.savedL = f.l;
    core.wb.savedU = f.u;
    core.wb.savedMap = f.map;
    core.wb.savedLU = true;
  }
  // Creates a system of the shape of s in the given mode and types s into it.
  void Enter(int mode, const Matrix& s) {
    Mode(mode);
    TypeEquations(IntegerText(s.rows()).c_str());
    // Only mode 2 takes the unknowns from the person: mode 0 copies the equations and mode 1 uses
    // the order of the factors. One column is taken off because the last one holds the right-hand
    // sides.
    if (mode == 2) c(ctl::txtUnknowns).text = IntegerText(s.cols() - 1);
    cmdCreateSystem_Click(core);
    // An ASSERT in a helper leaves only the helper; the calling test carries on with the failure
    // recorded. In mode 1 the factors must be saved before this point, or there is no order to
    // create a system from.
    ASSERT_TRUE(core.wb.exists(kSystem)) << desktop.lastText();
    ASSERT_EQ(core.wb.slot(kSystem).rows(), s.rows());
    ASSERT_EQ(core.wb.slot(kSystem).cols(), s.cols());
    // Goes straight into the slot, past the grid, whose cells are not filled by this.
    core.wb.slot(kSystem).data = s;
  }
  // Null when the window does not exist, which is how the tests check that one was removed.
  const GridWindow* Window(FrameId f) { return core.grids.Find(f); }
  std::vector<std::string> Log() const { return core.results.lines; }
  // Reads the single column of the solution slot, x(1) first. An empty slot gives an empty vector.
  std::vector<double> Solution() {
    std::vector<double> x;
    const Matrix& m = core.wb.slot(kSolution).data;
    for (std::int32_t i = 1; i <= m.rows(); ++i) x.push_back(m(i, 1));
    return x;
  }
};

// Inherits Panel so that test bodies can call its helpers directly. Table tests that need a fresh
// workbench for each case make a Panel of their own.
struct SystemPanelTest : ::testing::Test, Panel {};

// The enabling of the panel's creation controls, in this order.
constexpr ControlId kCreationControls[] = {ctl::cmdRetrieveLU, ctl::txtEquations, ctl::txtUnknowns,
                                             ctl::cmdCreateSystem, ctl::cmdRetrieveSystem};
// The answers come in the order of the names, so an expected list has to follow the same order.
std::vector<bool> Enabled(const Core& core, std::initializer_list<ControlId> names) {
  std::vector<bool> v;
  for (const ControlId n : names) v.push_back(core.main[n].enabled);
  return v;
}
std::vector<bool> CreationEnabling(const Core& core) {
  std::vector<bool> v;
  for (const ControlId n : kCreationControls) v.push_back(core.main[n].enabled);
  return v;
}

TEST(SystemPanel, EachModeEnablesItsControlsAndSetsTheBoxes) {
  struct ModeCase {
    const char* name;
    bool savedLU;
    int mode;
    std::vector<bool> enabled;  // kCreationControls
    const char* equations;
    const char* unknowns;
  };
  // Before each click the boxes read "5" and "4".
  const ModeCase cases[] = {
      {"one-shot copies the equations", false, 0, {false, true, false, true, true}, "5", "5"},
      {"by LU without saved factors", false, 1, {true, false, false, false, false}, "5", "4"},
      {"by LU with factors of order 2", true, 1, {true, false, false, true, true}, "2", "2"},
      {"overdetermined", false, 2, {false, true, true, true, true}, "5", "4"},
  };
  for (const auto& m : cases) {
    SCOPED_TRACE(m.name);
    Panel p;
    if (m.savedLU) p.Save(kRegular);
    // Set without the change handler and to different numbers, so that equal counts afterwards can
    // only come from the click: mode 0 copies 5 over 4, and saved factors of order 2 replace both.
    p.c(ctl::txtEquations).text = "5";
    p.c(ctl::txtUnknowns).text = "4";
    p.Mode(m.mode);
    EXPECT_EQ(p.core.wb.systemMode, m.mode);
    EXPECT_EQ(CreationEnabling(p.core), m.enabled);
    EXPECT_EQ(p.c(ctl::txtEquations).text, m.equations);
    EXPECT_EQ(p.c(ctl::txtUnknowns).text, m.unknowns);
  }
}

TEST_F(SystemPanelTest, UnknownsFollowTheEquationsOnlyInOneShotMode) {
  EXPECT_TRUE(c(ctl::OptSystem(0)).checked);
  TypeEquations("3");
  EXPECT_EQ(c(ctl::txtUnknowns).text, "3");

  Mode(2);
  TypeEquations("4");
  c(ctl::txtUnknowns).text = "2";
  EXPECT_EQ(c(ctl::txtUnknowns).text, "2");
  // The click alone copies the 4 equations over the 2 unknowns typed in mode 2 and locks the box
  // again.
  Mode(0);
  EXPECT_EQ(c(ctl::txtUnknowns).text, "4");
  EXPECT_FALSE(c(ctl::txtUnknowns).enabled);
}

TEST_F(SystemPanelTest, CreateMakesAnEmptySystemOfTheModesShape) {
  struct CreateCase {
    const char* name;
    int mode;
    const char* equations;
    const char* unknowns;  // typed after the mode is chosen; nullptr keeps the box
    std::int32_t rows, cols;
    const char* shownUnknowns;
  };
  // Counts are rounded to the nearest whole number, and halves go to the even one: 2.6 gives 3,
  // 2.5 gives 2. Systems with coefficients get one column more than unknowns; by LU there is just
  // the column of right-hand sides, as the coefficients are in the factors.
  const CreateCase cases[] = {
      {"one-shot at start", 0, "2", nullptr, 2, 3, "2"},
      {"one-shot rounds the count", 0, "2.6", nullptr, 3, 4, "3"},
      {"one-shot at an even half", 0, "2.5", nullptr, 2, 3, "2"},
      {"overdetermined, 3 by 2", 2, "3", "2", 3, 3, "2"},
      {"overdetermined, square", 2, "2", "2", 2, 3, "2"},
      {"by LU factors of order 2", 1, nullptr, nullptr, 2, 1, "2"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // All cases share one workbench, so each starts from a reset. The factors are saved before the
    // click on the mode, which reads their order.
    cmdResetSystem_Click(core);
    Save(kRegular);
    Mode(k.mode);
    if (k.equations) TypeEquations(k.equations);
    if (k.unknowns) c(ctl::txtUnknowns).text = k.unknowns;
    const int raises = desktop.raises;
    cmdCreateSystem_Click(core);

    EXPECT_EQ(desktop.messages.size(), 0u) << desktop.lastText();
    EXPECT_TRUE(core.wb.exists(kSystem));
    EXPECT_EQ(core.wb.slot(kSystem).data, Matrix(k.rows, k.cols));
    // The boxes show the count that was used, not the one typed: "2.6" reads "3" afterwards.
    EXPECT_EQ(c(ctl::txtEquations).text, IntegerText(k.rows));
    EXPECT_EQ(c(ctl::txtUnknowns).text, k.shownUnknowns);
    // Once a system exists, the controls that act on it are enabled and those that create one are
    // locked.
    EXPECT_EQ(
        Enabled(core, {ctl::cmdPrint(18), ctl::cmdShow(18), ctl::cmdSave(18), ctl::cmdClearSystem,
                       ctl::cmdResetSystem, ctl::cmdSolve, ctl::cmdCreateSystem,
                       ctl::cmdRetrieveSystem, ctl::txtEquations, ctl::txtUnknowns}),
        std::vector<bool>({true, true, true, true, true, true, false, false, false, false}));

    const GridWindow* w = Window(kSystem);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->window.visible);
    EXPECT_EQ(w->grid.rows(), k.rows + 1);
    EXPECT_EQ(w->grid.cols(), k.cols + 1);
    EXPECT_EQ(w->grid.CellText(0, k.cols), " =  R.H.S.");
    // With a single column, cell (0, 1) is already the header of the right-hand sides, so there is
    // no number to check.
    if (k.cols > 1) {
      EXPECT_EQ(w->grid.CellText(0, 1), "1");
    }
    EXPECT_EQ(w->grid.CellText(k.rows, 0), IntegerText(k.rows));
    EXPECT_EQ(w->grid.CellText(1, 1), "") << "the data cells stay empty until typed";
    EXPECT_EQ(desktop.raises, raises + 1);
  }
}

TEST_F(SystemPanelTest, CreateReplacesThePresentSystemAndRemovesItsSolution) {
  Enter(0, Rows({{1, 1, 3}, {1, -1, 1}}));
  cmdSolve_Click(core);
  ASSERT_TRUE(core.wb.exists(kSolution));
  // The number is copied instead of keeping the pointer, because Create replaces the window it
  // points to.
  const std::uint64_t instance = Window(kSystem)->instance;

  Mode(2);
  TypeEquations("3");
  c(ctl::txtUnknowns).text = "2";
  cmdCreateSystem_Click(core);
  EXPECT_EQ(core.wb.slot(kSystem).data, Matrix(3, 3));
  EXPECT_NE(Window(kSystem)->instance, instance) << "a new window, its cells empty";
  EXPECT_EQ(Window(kSystem)->grid.CellText(1, 1), "");
  EXPECT_FALSE(core.wb.exists(kSolution));
  EXPECT_EQ(Window(kSolution), nullptr);
  EXPECT_FALSE(c(ctl::fraFrame(14)).visible);
  EXPECT_EQ(c(ctl::lblRowsSolution).text, "");
}

TEST_F(SystemPanelTest, CreateRefusesCountsItCannotUseAndKeepsThePresentSystem) {
  struct RefusedCase {
    const char* name;
    int mode;
    const char* equations;
    const char* unknowns;
    const char* message;
  };
  // Two cases depend on the order of the checks. 2.4 and 2.45 would both round to 2, so the
  // comparison must use the typed values to refuse them. 5000 equations and unknowns are each
  // within the limit, but 5000 * 5001 = 25005000 entries exceed 16777216.
  const RefusedCase cases[] = {
      {"empty", 2, "", "2", "Please type the number of equations, from 1 to 16777216."},
      {"not a number", 2, "abc", "2", "Please type the number of equations, from 1 to 16777216."},
      {"zero", 0, "0", "0", "Please type the number of equations, from 1 to 16777216."},
      {"negative", 0, "-3", "-3", "Please type the number of equations, from 1 to 16777216."},
      {"beyond the double range", 0, "1e999", "1e999",
       "Please type the number of equations, from 1 to 16777216."},
      {"no unknowns", 2, "3", "0", "Please type the number of unknowns, from 1 to 16777216."},
      {"more unknowns than equations", 2, "2", "3", "Can't have more unknowns than equations"},
      {"more unknowns, before rounding", 2, "2.4", "2.45",
       "Can't have more unknowns than equations"},
      {"too many entries", 0, "5000", "5000",
       "The system cannot have 5000 equations and 5000 unknowns: at most 16777216 entries are "
       "allowed, right-hand sides included."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    cmdResetSystem_Click(core);
    // A system with its solution is set up first, so that the refusal has something to preserve.
    Enter(0, Rows({{1, 1, 3}, {1, -1, 1}}));
    cmdSolve_Click(core);
    ASSERT_TRUE(core.wb.exists(kSolution));
    // Leaves the refused Create as the only source of messages, which are counted below.
    desktop.messages.clear();

    // A click on a mode button enables Create again over the present system.
    Mode(k.mode);
    TypeEquations(k.equations);
    c(ctl::txtUnknowns).text = k.unknowns;
    cmdCreateSystem_Click(core);

    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, k.message);
    EXPECT_EQ(desktop.messages[0].caption, "Matrivo");
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(core.wb.slot(kSystem).data, Rows({{1, 1, 3}, {1, -1, 1}}));
    EXPECT_TRUE(core.wb.exists(kSystem));
    EXPECT_TRUE(core.wb.exists(kSolution));
    EXPECT_NE(Window(kSystem), nullptr);
    EXPECT_TRUE(c(ctl::cmdSolve).enabled);
    EXPECT_EQ(c(ctl::txtEquations).text, k.equations) << "the typed text stays to be corrected";
  }
}

TEST_F(SystemPanelTest, CreateThatRunsOutOfMemoryKeepsThePresentSystem) {
  Enter(2, Rows({{1, 2}, {1, 4}}));
  // 1000 rows of 999 unknowns and a right-hand side are 1000000 entries, allowed by the count
  // check. At 8 bytes each they need 8000000 bytes, above the limit of 1048576 set below, so it is
  // the allocation that fails.
  TypeEquations("1000");
  c(ctl::txtUnknowns).text = "999";
  {
    test::FailLargeAllocations fail(1 << 20);
    cmdCreateSystem_Click(core);
  }
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_NE(desktop.lastText().find("too large for the memory available"), std::string::npos);
  EXPECT_EQ(core.wb.slot(kSystem).data, Rows({{1, 2}, {1, 4}}));
  EXPECT_TRUE(core.wb.exists(kSystem));
}

TEST_F(SystemPanelTest, ResetRemovesSystemAndSolutionAndReturnsToTheStart) {
  // Starting in mode 2 with three equations makes the return to mode 0 and to the counts 2 and 2
  // visible.
  Enter(2, Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}));
  cmdSolve_Click(core);
  ASSERT_TRUE(core.wb.exists(kSolution));
  ASSERT_TRUE(c(ctl::fraFrame(14)).visible);

  cmdResetSystem_Click(core);
  EXPECT_FALSE(core.wb.exists(kSystem));
  EXPECT_FALSE(core.wb.exists(kSolution));
  EXPECT_TRUE(core.wb.slot(kSystem).data.empty());
  EXPECT_TRUE(core.wb.slot(kSolution).data.empty());
  EXPECT_EQ(Window(kSystem), nullptr);
  EXPECT_EQ(Window(kSolution), nullptr);
  EXPECT_FALSE(c(ctl::fraFrame(14)).visible);
  EXPECT_EQ(c(ctl::lblRowsSolution).text, "");
  // The column label reads 1 even without a solution, as a solution has a single column; only the
  // row count is blanked.
  EXPECT_EQ(c(ctl::lblColsSolution).text, "1");
  EXPECT_EQ(c(ctl::txtEquations).text, "2");
  EXPECT_EQ(c(ctl::txtUnknowns).text, "2");
  EXPECT_TRUE(c(ctl::OptSystem(0)).checked);
  EXPECT_FALSE(c(ctl::OptSystem(2)).checked);
  EXPECT_EQ(core.wb.systemMode, 0);
  EXPECT_EQ(core.wb.solveFailed, 0);
  EXPECT_EQ(Enabled(core, {ctl::cmdPrint(18), ctl::cmdShow(18), ctl::cmdSave(18),
                           ctl::cmdClearSystem, ctl::cmdResetSystem, ctl::cmdSolve}),
            std::vector<bool>(6, false));
  EXPECT_EQ(CreationEnabling(core), std::vector<bool>({false, true, false, true, true}));
}

TEST_F(SystemPanelTest, ResetInLUModeWithoutFactorsKeepsCreateDisabled) {
  Enter(0, Rows({{1, 1, 3}, {1, -1, 1}}));
  Mode(1);  // no saved factors: nothing to create in this mode
  // Calls the inner function, not the button's handler. The enabling expected next is that of mode
  // 1 without factors, whereas the button goes back to the start in mode 0.
  ResetSystem(core);
  EXPECT_EQ(CreationEnabling(core), std::vector<bool>({true, false, false, false, false}));
}

TEST_F(SystemPanelTest, ClearKeepsTheSizeAndZeroesEveryEntry) {
  Enter(2, Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}));
  // An editor left open over a cell could later write its old text onto the zeros, so Clear has to
  // close it.
  core.grids.Get(kSystem).editorVisible = true;
  cmdClearSystem_Click(core);
  EXPECT_EQ(core.wb.slot(kSystem).data, Matrix(3, 3));
  const GridWindow* w = Window(kSystem);
  EXPECT_FALSE(w->editorVisible);
  for (std::int32_t i = 1; i <= 3; ++i) {
    // Clear writes "0" into the cells, unlike Create, which leaves them empty although the slot
    // holds zeros as well.
    for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(w->grid.CellText(i, j), "0");
  }
  EXPECT_EQ(w->grid.CellText(0, 3), " =  R.H.S.");
}

// One system with its expected outcome. An empty x marks an expected failure and decides which
// half of the checks runs.
struct SolveCase {
  const char* name;
  int mode;
  Matrix s;
  const Factors* factors;  // by LU only
  std::vector<double> x;   // empty when it fails
  std::vector<std::string> log;
};

// By LU, b = (3, 7) is reordered by the map to (7, 3). Forward substitution gives 7 and 3 - 0.5 *
// 7 = -0.5, back substitution x2 = -0.5 / -0.5 = 1 and x1 = (7 - 3) / 4 = 1. With the singular
// factors b = (1, 2) leaves 1 - 0.5 * 2 = 0 over the zero pivot and is dependent, while b = (1, 3)
// leaves 1 - 0.5 * 3 = -0.5 and is inconsistent.
TEST(SystemPanel, SolveByEachModeGivesTheSolutionOrTheLogLines) {
  // The normal equations of the three-row case are 2 x1 + x2 = 5 and x1 + 2 x2 = 6. Elimination
  // leaves 1.5 x2 = 3.5, hence the expected values. In the last case the second column is 0.9
  // times the first; exact normal equations are always consistent, so only rounding can leave a
  // non-zero right-hand side over a zero pivot.
  const SolveCase cases[] = {
      {"x1 + x2 = 3, x1 - x2 = 1", 0, Rows({{1, 1, 3}, {1, -1, 1}}), nullptr, {2, 1}, {}},
      {"exchange", 0, Rows({{0, 1, 1}, {1, 0, 2}}), nullptr, {2, 1}, {}},
      {"dependent pair", 0, Rows({{1, 1, 2}, {2, 2, 4}}), nullptr, {}, kDependent},
      {"inconsistent pair", 0, Rows({{1, 1, 2}, {2, 2, 5}}), nullptr, {}, kInconsistent},
      {"0 x1 = 0", 0, Rows({{0, 0}}), nullptr, {}, kDependent},
      {"by LU, b = (3, 7)", 1, Rows({{3}, {7}}), &kRegular, {1, 1}, {kRuler}},
      {"by LU, b = (1, 0)", 1, Rows({{1}, {0}}), &kRegular, {1.5, -2}, {kRuler}},
      {"by LU, singular, dependent", 1, Rows({{1}, {2}}), &kSingular, {}, kDependent},
      {"by LU, singular, inconsistent", 1, Rows({{1}, {3}}), &kSingular, {}, kInconsistent},
      {"normal equations",
       2,
       Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}),
       nullptr,
       {(5 - 3.5 / 1.5) / 2, 3.5 / 1.5},
       {kRuler}},
      {"x = 2, x = 4", 2, Rows({{1, 2}, {1, 4}}), nullptr, {3}, {kRuler}},
      {"dependent triple",
       2,
       Rows({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}),
       nullptr,
       {},
       {"ERROR:", "YIELDS LINEARLY DEPENDENT SYSTEM.", kRuler}},
      {"inconsistent by rounding",
       2,
       Rows({{0.5, 0.45, 2}, {0.5, 0.45, 2}, {0.9, 0.81, 8}}),
       nullptr,
       {},
       {"ERROR:", "YIELDS INCONSISTENT SYSTEM.", kRuler}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A panel for each case, so that the log and the messages hold nothing from the case before.
    Panel p;
    if (k.factors) p.Save(*k.factors);
    p.Enter(k.mode, k.s);
    cmdSolve_Click(p.core);

    EXPECT_TRUE(p.desktop.messages.empty()) << p.desktop.lastText();
    EXPECT_EQ(p.Log(), k.log);
    EXPECT_EQ(p.core.wb.slot(kSystem).data, k.s) << "the system does not change";
    const bool failed = k.x.empty();
    EXPECT_EQ(p.core.wb.solveFailed, failed ? 1 : 0);
    // Only a failure shows the log; a success by one shot writes nothing at all.
    EXPECT_EQ(p.core.results.window.visible, failed);
    EXPECT_EQ(p.c(ctl::cmdShowResults).enabled, failed);
    EXPECT_EQ(p.core.wb.exists(kSolution), !failed);
    if (failed) {
      EXPECT_EQ(p.Window(kSolution), nullptr);
      EXPECT_FALSE(p.c(ctl::fraFrame(14)).visible);
      continue;
    }
    // Compares doubles exactly. This works because the expected values are whole or written as the
    // same operations the elimination performs; a solver that computes in another order may differ
    // in the last bit.
    EXPECT_EQ(p.Solution(), k.x);
    const auto n = static_cast<std::int32_t>(k.x.size());
    EXPECT_EQ(p.c(ctl::lblRowsSolution).text, IntegerText(n));
    EXPECT_EQ(p.c(ctl::lblColsSolution).text, "1");
    EXPECT_TRUE(p.c(ctl::fraFrame(14)).visible);
    const GridWindow* w = p.Window(kSolution);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->window.visible);
    ASSERT_EQ(w->grid.rows(), n);
    EXPECT_EQ(w->grid.cols(), 2);
    for (std::int32_t i = 1; i <= n; ++i) {
      // The solution grid has no header row, so x(i) stands in row i - 1.
      EXPECT_EQ(w->grid.CellText(i - 1, 0), "  x(" + IntegerText(i) + ") = ");
      EXPECT_EQ(w->grid.CellText(i - 1, 1), NarrowText(k.x[i - 1]));
    }
  }
}

TEST_F(SystemPanelTest, LaterSolvesReplaceTheSolutionOrLeaveItAfterAFailure) {
  Save(kRegular);
  Enter(1, Rows({{3}, {7}}));
  cmdSolve_Click(core);
  ASSERT_EQ(Solution(), std::vector<double>({1, 1}));

  // Another right-hand side by the same factors.
  core.wb.slot(kSystem).data = Rows({{1}, {0}});
  cmdSolve_Click(core);
  EXPECT_EQ(Solution(), std::vector<double>({1.5, -2}));
  // Solving only reads the factors, so they can serve any number of right-hand sides.
  EXPECT_EQ(core.wb.savedU, kRegular.u);
  EXPECT_EQ(Window(kSolution)->grid.CellText(1, 1), "-2");

  // The singular pair in mode 0 fails and the solution by LU factors stays shown.
  cmdResetSystem_Click(core);
  Enter(0, Rows({{1, 1, 3}, {1, -1, 1}}));
  cmdSolve_Click(core);
  core.wb.slot(kSystem).data = Rows({{1, 1, 2}, {2, 2, 5}});
  cmdSolve_Click(core);
  // The log outlives the reset. The two rulers come from the two solves by LU, the successful
  // one-shot solve adds nothing, and the failure adds its own block.
  EXPECT_EQ(Log(), std::vector<std::string>(
                       {kRuler, kRuler, "ERROR:", "THE SYSTEM IS INCONSISTENT.", kRuler}));
  // The pair (2, 1) belongs to the one-shot solve just before the failure; the failed solve must
  // not replace or hide it.
  EXPECT_EQ(Solution(), std::vector<double>({2, 1}));
  EXPECT_TRUE(core.wb.exists(kSolution));
  EXPECT_TRUE(Window(kSolution)->window.visible);
  EXPECT_EQ(Window(kSolution)->grid.CellText(0, 1), "2");
}

TEST_F(SystemPanelTest, TheFactorsOfTheLUTaskServeTheSystem) {
  // A = rows (1, 1, 4), (2, 3, 1), (4, 2, 2), whose first pivot is in row 3, and
  // b = A (1, 2, 3); every step of the factors and the substitutions is exact.
  c(ctl::txtRowsA).text = "3";
  c(ctl::txtColsA).text = "3";
  cmdCreateA_Click(core);
  // Goes into the slot after Create has made it 3 by 3 and before the task reads it.
  core.wb.A() = Rows({{1, 1, 4}, {2, 3, 1}, {4, 2, 2}});
  cmdTask_Click(core, Task::LUFactors);
  ASSERT_TRUE(core.wb.savedLU) << desktop.lastText();

  Mode(1);
  EXPECT_EQ(c(ctl::txtEquations).text, "3");
  EXPECT_EQ(c(ctl::txtUnknowns).text, "3");
  EXPECT_TRUE(c(ctl::cmdCreateSystem).enabled);
  cmdCreateSystem_Click(core);
  ASSERT_EQ(core.wb.slot(kSystem).data, Matrix(3, 1));
  // In pivot order b becomes (14, 11, 15). Forward substitution gives 14, 11 - 0.5 * 14 = 4 and 15
  // - 0.25 * 14 - 0.25 * 4 = 10.5. Going back, x3 = 10.5 / 3.5 = 3, x2 = 4 / 2 = 2 and x1 = (14 -
  // 2 * 2 - 2 * 3) / 4 = 1.
  core.wb.slot(kSystem).data = Rows({{15}, {11}, {14}});
  cmdSolve_Click(core);
  EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
  EXPECT_EQ(Solution(), std::vector<double>({1, 2, 3}));
}

TEST_F(SystemPanelTest, SolveRefusesASystemThatDoesNotFitTheMode) {
  struct ShapeCase {
    const char* name;
    int createdIn;
    Matrix s;
    int solvedIn;
    const Factors* factors;   // saved before the system is created
    const Factors* replaced;  // saved after it, as a retrieval would
    const char* message;      // nullptr: it fits and is solved
  };
  // All zeros on purpose: the order has to be compared before any arithmetic, or the zero pivots
  // would be met first.
  const Factors kOrder3{Matrix(3, 3), Matrix(3, 3), Rows({{1}, {2}, {3}})};
  // The map names row 3 in factors of order 2. Using it unchecked would read beyond the right-hand
  // sides.
  const Factors kBadMap{kRegular.l, kRegular.u, Rows({{3}, {1}})};
  const ShapeCase cases[] = {
      {"overdetermined in one shot", 2, Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}), 0, nullptr,
       nullptr,
       "A one-shot solution needs as many equations as unknowns; this system has 3 equations "
       "and 2 unknowns. Create the system again in this mode."},
      {"right-hand sides in one shot", 1, Rows({{3}, {7}}), 0, &kRegular, nullptr,
       "A one-shot solution needs as many equations as unknowns; this system has 2 equations "
       "and 0 unknowns. Create the system again in this mode."},
      {"right-hand sides, overdetermined", 1, Rows({{3}, {7}}), 2, &kRegular, nullptr,
       "This system holds right-hand sides only, no coefficients: it can be solved by LU "
       "factors, or created again in this mode."},
      {"coefficients by LU", 0, Rows({{1, 1, 3}, {1, -1, 1}}), 1, &kRegular, nullptr,
       "Solving by LU factors needs the right-hand sides alone, one column; this system has 3 "
       "columns. Create the system again in this mode."},
      {"no saved factors", 0, Rows({{1, 1, 3}, {1, -1, 1}}), 1, nullptr, nullptr,
       "There are no saved LU factors to solve by: factor a square matrix A into LU, or "
       "retrieve LU factors."},
      {"factors of another order", 1, Rows({{3}, {7}}), 1, &kRegular, &kOrder3,
       "The saved LU factors are of order 3, but this system has 2 right-hand sides. Create "
       "the system again in this mode."},
      {"a map naming a missing row", 1, Rows({{3}, {7}}), 1, &kRegular, &kBadMap,
       "The saved LU factors do not fit together (L, U and the map of exchanges differ in "
       "order, or the map names a row that does not exist); nothing can be solved by them."},
      {"one shot, overdetermined", 0, Rows({{2, 1, 3}, {1, -1, 0}}), 2, nullptr, nullptr, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    cmdResetSystem_Click(core);
    // Cleared by hand, so that no case inherits the factors of the one before it.
    core.wb.savedLU = false;
    if (k.factors) Save(*k.factors);
    Enter(k.createdIn, k.s);
    // Has to follow Enter, because Create in mode 1 sizes the system by the factors saved at that
    // time.
    if (k.replaced) Save(*k.replaced);
    // Changing the mode does not rebuild the system, which is how its shape and the mode come to
    // disagree.
    Mode(k.solvedIn);
    desktop.messages.clear();
    // Emptied so that the check below proves a refusal writes no log block.
    core.results.lines.clear();
    cmdSolve_Click(core);

    // The one case that fits: a square system is accepted in mode 2, since it has no more unknowns
    // than equations.
    if (!k.message) {
      EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
      EXPECT_TRUE(core.wb.exists(kSolution));
      continue;
    }
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, k.message);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_FALSE(core.wb.exists(kSolution));
    EXPECT_EQ(Window(kSolution), nullptr);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(core.wb.slot(kSystem).data, k.s);
  }
}

TEST_F(SystemPanelTest, FaultsNameSolveAndPublishNothing) {
  struct FaultCase {
    const char* name;
    int mode;
    Matrix s;
    const Factors* factors;
  };
  // Dividing by this pivot, 2 gives 2e300, which still fits and serves as the solution to keep,
  // while 1e300 gives 1e600 and overflows.
  const Factors kTinyPivot{Rows({{1}}), Rows({{1e-300}}), Rows({{1}})};
  // In one shot, adding the first row to the second gives 1e308 + 1e308 = 2e308, above the largest
  // double of about 1.8e308. For the normal equations the square of 1e200 is 1e400.
  const FaultCase cases[] = {
      {"one shot", 0, Rows({{1, 1e308, 1}, {-1, 1e308, 1}}), nullptr},
      {"by LU factors", 1, Rows({{1e300}}), &kTinyPivot},
      {"normal equations", 2, Rows({{1e200, 1}, {1, 1}}), nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    cmdResetSystem_Click(core);
    core.wb.savedLU = false;
    if (k.factors) Save(*k.factors);
    // A solution to keep, from a system that fits the same mode.
    Enter(k.mode, k.mode == 1   ? Rows({{2}})
                  : k.mode == 0 ? Rows({{1, 1, 3}, {1, -1, 1}})
                                : Rows({{1, 2}, {1, 4}}));
    cmdSolve_Click(core);
    ASSERT_TRUE(core.wb.exists(kSolution)) << desktop.lastText();
    const Matrix kept = core.wb.slot(kSolution).data;
    const std::vector<std::string> log = Log();
    desktop.messages.clear();

    // The numbers are exchanged inside the slot, because creating the system again would remove
    // the solution that has to be kept.
    core.wb.slot(kSystem).data = k.s;
    cmdSolve_Click(core);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "Solve could not be computed: the arithmetic met overflow. The previous result is "
              "kept.");
    EXPECT_EQ(core.wb.slot(kSolution).data, kept);
    // The grid is compared too, since a slot put back under a changed grid would still show the
    // wrong number.
    EXPECT_EQ(Window(kSolution)->grid.CellText(0, 1), NarrowText(kept(1, 1)));
    EXPECT_EQ(Log(), log) << "no block, not even its ruler";
  }
}

TEST_F(SystemPanelTest, ACancelledSolveLeavesEverythingAsItWas) {
  struct CancelCase {
    const char* name;
    int mode;
    Matrix first, second;
  };
  // The second system of each pair has another solution than the first: (2, 1, 5) against (1, 1,
  // 1) in one shot. A cancelled solve that still published would therefore be noticed.
  const CancelCase cases[] = {
      {"one shot", 0, Rows({{2, 0, 0, 2}, {0, 4, 0, 4}, {0, 0, 8, 8}}),
       Rows({{1, 1, 0, 3}, {1, -1, 0, 1}, {0, 0, 1, 5}})},
      {"normal equations", 2, Rows({{1, 0, 1}, {0, 1, 2}, {1, 1, 4}}),
       Rows({{1, 0, 2}, {0, 1, 2}, {1, 1, 4}})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    cmdResetSystem_Click(core);
    Enter(k.mode, k.first);
    cmdSolve_Click(core);
    ASSERT_TRUE(core.wb.exists(kSolution));
    const Matrix kept = core.wb.slot(kSolution).data;
    const std::vector<std::string> log = Log();
    // Cancelling takes effect at a report, so a solver that never reported could not be stopped
    // and the rest would prove nothing.
    ASSERT_FALSE(desktop.progress.empty()) << "the solver reports its steps";

    core.wb.slot(kSystem).data = k.second;
    // Drops the reports of the earlier solve, so that report 1 means the first one of the solve to
    // be cancelled.
    desktop.progress.clear();
    desktop.cancelAtReport = 1;
    cmdSolve_Click(core);
    // Switched off again, or the first solve of the next case would be cancelled as well.
    desktop.cancelAtReport.reset();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
    EXPECT_EQ(desktop.longTasks.back(), "Solve");
    EXPECT_EQ(core.wb.slot(kSolution).data, kept);
    EXPECT_EQ(Log(), log);
  }
}

}  // namespace
}  // namespace mxb
