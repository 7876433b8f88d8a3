/*
 * These tests drive the LU and QR tasks on a fake desktop: they publish a matrix as A, click the
 * task, then compare what is left behind. Results live in several places that can disagree after a
 * failed or later run: the matrix in its slot, the exists flag, the count labels, the frame, and
 * the grid window. A square LU run can also fill a separate saved set, which later runs leave
 * alone. Most tests use the fixture's one Core, so successive runs build on each other's state,
 * while table cases that need a blank start create their own desktop and Core.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/Publish.h"
#include "core/tasks/LUFactors.h"
#include "core/tasks/QRFactors.h"
#include "support/AllocationFailure.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Builds an n by 1 matrix, the shape in which exchange maps are published. Matrix indices start at
// 1, so the counter does too.
Matrix Column(std::initializer_list<double> entries) {
  Matrix m(static_cast<std::int32_t>(entries.size()), 1);
  std::int32_t i = 1;
  for (double v : entries) m(i++, 1) = v;
  return m;
}

struct FactorTasks : ::testing::Test {
  // Members are built in declaration order and destroyed in reverse, so desktop must stay above
  // core, which is constructed from it.
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }
  // Reads the slot without consulting wb.exists, which lets tests look at numbers that remain
  // after a failed run has cleared the flag.
  const Matrix& Data(FrameId f) { return core.wb.slot(f).data; }
  bool FrameVisible(FrameId f) { return c(ctl::fraFrame(Index(f))).visible; }
  // A frame whose window was never created gives a null from Find and counts as not shown.
  bool WindowShown(FrameId f) {
    const GridWindow* w = core.grids.Find(f);
    return w != nullptr && w->window.visible;
  }
  void SetA(const Matrix& a) { PublishMatrix(core, FrameId::A, a, {.showWindow = false}); }
  // Sets both option buttons explicitly, so exactly one is checked whatever the previous run left.
  void Pivoting(bool on) {
    c(ctl::OptPivot(0)).checked = on;
    c(ctl::OptPivot(1)).checked = !on;
  }
  // A and the pivot choice must be in place before the click, because the task runs within that
  // call and the results can be checked as soon as it returns.
  void RunLU(const Matrix& a, bool pivoting) {
    SetA(a);
    Pivoting(pivoting);
    cmdTask_Click(core, Task::LUFactors);
  }
  void RunQR(const Matrix& a) {
    SetA(a);
    cmdTask_Click(core, Task::QRFactors);
  }
};

// The zero in the first pivot position forces one swap, after which the matrix is the identity;
// hence L and U are both identities and the map reads 2, 1.
TEST_F(FactorTasks, AnExchangePublishesAllFourResults) {
  RunLU(Rows({{0, 1}, {1, 0}}), true);

  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(Data(FrameId::L), Rows({{1, 0}, {0, 1}}));
  EXPECT_EQ(Data(FrameId::U), Rows({{1, 0}, {0, 1}}));
  EXPECT_EQ(Data(FrameId::Permutation), Rows({{0, 1}, {1, 0}}));
  EXPECT_EQ(Data(FrameId::Exchanges), Column({2, 1}));
  EXPECT_EQ(core.wb.rowExchanges, 1);
  EXPECT_TRUE(core.wb.pivotingAllowed);
  for (FrameId f : {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges}) {
    SCOPED_TRACE(Index(f));
    EXPECT_TRUE(FrameVisible(f));
    EXPECT_TRUE(core.wb.exists(f));
    EXPECT_EQ(c(Info(f).rowsDisplay).text, "2");
  }
  EXPECT_EQ(c(ctl::lblColsExchanges).text, "1");
  EXPECT_TRUE(WindowShown(FrameId::L));
  EXPECT_TRUE(WindowShown(FrameId::U));
  EXPECT_TRUE(WindowShown(FrameId::Exchanges));
  EXPECT_FALSE(WindowShown(FrameId::Permutation)) << "it waits for its Show button";
  // The two grids are addressed differently. The permutation cell uses the matrix's own indices,
  // P(1, 2) = 1, while the exchange map has its first entry at cell (0, 0).
  EXPECT_EQ(core.grids.Get(FrameId::Permutation).grid.CellText(1, 2), "1");
  EXPECT_EQ(core.grids.Get(FrameId::Exchanges).grid.CellText(0, 0), "2");
}

// Pivot candidates 1 and -1 tie in magnitude, and a tie keeps the rows in place. The multiplier is
// -1, so the last entry of U is 5 - (-1)(2) = 7.
TEST_F(FactorTasks, WithoutAnExchangeOnlyLAndUAppear) {
  RunLU(Rows({{1, 2}, {-1, 5}}), true);
  EXPECT_EQ(Data(FrameId::L), Rows({{1, 0}, {-1, 1}}));
  EXPECT_EQ(Data(FrameId::U), Rows({{1, 2}, {0, 7}}));
  EXPECT_TRUE(FrameVisible(FrameId::L));
  EXPECT_TRUE(FrameVisible(FrameId::U));
  EXPECT_FALSE(FrameVisible(FrameId::Permutation));
  EXPECT_FALSE(FrameVisible(FrameId::Exchanges));
  EXPECT_FALSE(core.wb.exists(FrameId::Exchanges));
  EXPECT_EQ(core.grids.Find(FrameId::Exchanges), nullptr);
}

// A run without swaps leaves the permutation and map of an older run in place, even when their
// size no longer fits L and U. Only rowExchanges describes the latest run, so it must be consulted
// before pairing the map with the current factors.
TEST_F(FactorTasks, ALaterRunWithoutExchangesLeavesTheEarlierPermutationAndMap) {
  RunLU(Rows({{0, 1}, {1, 0}}), true);
  RunLU(Rows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), true);
  EXPECT_EQ(Data(FrameId::L).rows(), 3);
  EXPECT_EQ(Data(FrameId::U), Rows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}));
  EXPECT_EQ(Data(FrameId::Permutation), Rows({{0, 1}, {1, 0}}));
  EXPECT_EQ(Data(FrameId::Exchanges), Column({2, 1})) << "the numbers its window shows";
  EXPECT_EQ(c(ctl::lblRowsExchanges).text, "2");
  EXPECT_TRUE(FrameVisible(FrameId::Permutation));
  EXPECT_TRUE(FrameVisible(FrameId::Exchanges));
  EXPECT_EQ(core.wb.rowExchanges, 0);
}

// L is square with as many rows as A, and U has the shape of A. In the tall case the multipliers
// are 3 and 5, leaving -2 and -4 in column two, so the last multiplier is -4 / -2 = 2. Pivoting is
// off because it would pick the 5 first and change these numbers.
TEST_F(FactorTasks, RectangularAIsFactoredButNotSaved) {
  struct Case {
    const char* name;
    Matrix a;
    Matrix L;
    Matrix U;
  };
  const Case cases[] = {
      {"three by two", Rows({{1, 2}, {3, 4}, {5, 6}}), Rows({{1, 0, 0}, {3, 1, 0}, {5, 2, 1}}),
       Rows({{1, 2}, {0, -2}, {0, 0}})},
      {"two by three", Rows({{2, 1, 3}, {4, 1, 1}}), Rows({{1, 0}, {2, 1}}),
       Rows({{2, 1, 3}, {0, -1, -5}})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::FakeDesktop d;
    Core fresh(d);
    PublishMatrix(fresh, FrameId::A, k.a, {.showWindow = false});
    // The Pivoting helper acts on the fixture's Core, so the buttons of this separate one are set
    // directly.
    fresh.main[ctl::OptPivot(0)].checked = false;
    fresh.main[ctl::OptPivot(1)].checked = true;
    cmdTask_Click(fresh, Task::LUFactors);
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(fresh.wb.slot(FrameId::L).data, k.L);
    EXPECT_EQ(fresh.wb.slot(FrameId::U).data, k.U);
    EXPECT_EQ(fresh.main[ctl::lblRowsUfactor].text, std::to_string(k.a.rows()));
    EXPECT_EQ(fresh.main[ctl::lblColsUfactor].text, std::to_string(k.a.cols()));
    EXPECT_EQ(fresh.main[ctl::lblColsLfactor].text, std::to_string(k.a.rows()));
    EXPECT_FALSE(fresh.wb.savedLU);
    EXPECT_TRUE(fresh.wb.savedL.empty());
    EXPECT_FALSE(fresh.main[ctl::cmdSaveLU].enabled);
  }
}

// With a 1 below the zero pivot no multiplier can clear the column, so the run stops with a plain
// message. The U counts already show the attempted size by then, but no frame or window appears.
TEST_F(FactorTasks, AZeroPivotWithoutPivotingFactorsNothing) {
  RunLU(Rows({{0, 1}, {1, 0}}), false);
  EXPECT_EQ(desktop.lastText(), "CAN'T FACTOR WITHOUT PIVOTING.");
  EXPECT_EQ(desktop.messages.back().icon, MessageIcon::None);
  EXPECT_EQ(desktop.messages.back().caption, "Matrivo");
  EXPECT_FALSE(core.wb.exists(FrameId::L));
  EXPECT_FALSE(core.wb.pivotingAllowed);
  for (FrameId f : {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges}) {
    EXPECT_FALSE(FrameVisible(f));
    EXPECT_EQ(core.grids.Find(f), nullptr);
  }
  EXPECT_EQ(c(ctl::lblRowsUfactor).text, "2") << "the counts of the attempt";
  EXPECT_FALSE(core.wb.savedLU);
  EXPECT_FALSE(c(ctl::cmdSaveLU).enabled);

  // A zero column with nothing below it is no obstacle.
  desktop.messages.clear();
  RunLU(Rows({{0, 1}, {0, 2}}), false);
  EXPECT_TRUE(desktop.messages.empty());
  // The first column is all zero, so nothing needs eliminating: L stays the identity and U equals
  // A.
  EXPECT_EQ(Data(FrameId::L), Rows({{1, 0}, {0, 1}}));
  EXPECT_EQ(Data(FrameId::U), Rows({{0, 1}, {0, 2}}));
}

// Failing for want of a pivot clears the flags of L and U but not their matrices, frames or
// windows. The exchange map even keeps its flag. Code that wants valid factors must therefore test
// wb.exists rather than look for data.
TEST_F(FactorTasks, AFailedRunLeavesTheEarlierFactorsOnShowButAbsent) {
  RunLU(Rows({{0, 1}, {1, 0}}), true);
  const Matrix saved = core.wb.savedU;
  RunLU(Rows({{0, 1, 2}, {1, 0, 3}, {4, 5, 6}}), false);
  EXPECT_EQ(desktop.lastText(), "CAN'T FACTOR WITHOUT PIVOTING.");
  EXPECT_FALSE(core.wb.exists(FrameId::L));
  EXPECT_FALSE(core.wb.exists(FrameId::U));
  EXPECT_TRUE(FrameVisible(FrameId::L));
  EXPECT_TRUE(WindowShown(FrameId::U));
  EXPECT_EQ(Data(FrameId::U), Rows({{1, 0}, {0, 1}})) << "what the U window still shows";
  EXPECT_EQ(Data(FrameId::Exchanges), Column({2, 1}));
  EXPECT_TRUE(core.wb.exists(FrameId::Exchanges));
  // The labels now come from different runs: U shows the 3 rows of the failed attempt, L the 2
  // rows of the earlier success.
  EXPECT_EQ(c(ctl::lblRowsUfactor).text, "3");
  EXPECT_EQ(c(ctl::lblRowsLfactor).text, "2");
  EXPECT_EQ(core.wb.rowExchanges, 0);
  EXPECT_EQ(core.wb.savedU, saved);
}

// Pivoting brings 4 to the top, so the multiplier is 1/4 = 0.25 and the last entry of U is 2 -
// 0.25 * 5 = 0.75. With the second system option checked, this first save also fills in the
// equation and unknown counts.
TEST_F(FactorTasks, TheFirstSquareFactorsAreSavedAndKept) {
  c(ctl::OptSystem(0)).checked = false;
  c(ctl::OptSystem(1)).checked = true;
  RunLU(Rows({{1, 2}, {4, 5}}), true);
  EXPECT_TRUE(core.wb.savedLU);
  EXPECT_TRUE(c(ctl::cmdSaveLU).enabled);
  EXPECT_EQ(core.wb.savedL, Rows({{1, 0}, {0.25, 1}}));
  EXPECT_EQ(core.wb.savedU, Rows({{4, 5}, {0, 0.75}}));
  EXPECT_EQ(core.wb.savedMap, Column({2, 1}));
  EXPECT_EQ(c(ctl::txtEquations).text, "2");
  EXPECT_EQ(c(ctl::txtUnknowns).text, "2");
  EXPECT_TRUE(c(ctl::cmdCreateSystem).enabled);
  EXPECT_TRUE(c(ctl::cmdRetrieveSystem).enabled);

  // A marker value: had the 3 by 3 run filled the box again, it would read 3 instead of 7.
  c(ctl::txtEquations).text = "7";
  RunLU(Rows({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}), true);
  EXPECT_EQ(core.wb.savedL, Rows({{1, 0}, {0.25, 1}})) << "later runs never replace them";
  EXPECT_EQ(core.wb.savedMap, Column({2, 1}));
  EXPECT_EQ(c(ctl::txtEquations).text, "7");
  EXPECT_EQ(Data(FrameId::U).rows(), 3);
}

TEST_F(FactorTasks, SavedFactorsWithoutExchangeHaveTheIdentityMap) {
  // A rectangular run exchanges rows but saves nothing; the first square run then
  // saves its own map, though the map frame still shows the earlier one.
  RunLU(Rows({{0, 1}, {1, 0}, {0, 0}}), true);
  // The rest only means something if the rectangular run saved nothing, so the test stops here
  // otherwise.
  ASSERT_FALSE(core.wb.savedLU);
  RunLU(Rows({{2, 0}, {0, 3}}), true);
  // Row i stays at position i when nothing is swapped, giving 1, 2. The saved map must not be
  // copied from the frame, which still holds three entries.
  EXPECT_EQ(core.wb.savedMap, Column({1, 2}));
  EXPECT_EQ(Data(FrameId::Exchanges), Column({2, 1, 3}));
  // In the one-shot mode the system boxes stay as they are.
  EXPECT_EQ(c(ctl::txtEquations).text, "2");
  EXPECT_FALSE(c(ctl::OptSystem(1)).checked);
}

// Resetting A removes all four results with their frames and windows. The saved factors survive,
// and the save and create buttons stay enabled exactly when there is something saved.
TEST_F(FactorTasks, ResetAKeepsSavedFactorsOnly) {
  struct Case {
    const char* name;
    Matrix a;
    bool saved;
  };
  const Case cases[] = {
      {"square: saved", Rows({{0, 1}, {1, 0}}), true},
      {"rectangular: nothing saved", Rows({{0, 1}, {1, 0}, {1, 1}}), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::FakeDesktop d;
    Core fresh(d);
    fresh.main[ctl::OptSystem(0)].checked = false;
    fresh.main[ctl::OptSystem(1)].checked = true;
    PublishMatrix(fresh, FrameId::A, k.a, {.showWindow = false});
    cmdTask_Click(fresh, Task::LUFactors);
    // The pivot buttons are left at their initial state here, so this confirms that an exchange
    // took place and there is a map for the reset to remove.
    ASSERT_TRUE(fresh.wb.exists(FrameId::Exchanges));
    // The answer has to be queued before the click, since the reset asks for confirmation while it
    // runs.
    d.answers.push_back(Answer::Yes);
    cmdResetA_Click(fresh);
    for (FrameId f : {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges}) {
      EXPECT_FALSE(fresh.wb.exists(f));
      EXPECT_FALSE(fresh.main[ctl::fraFrame(Index(f))].visible);
      EXPECT_EQ(fresh.grids.Find(f), nullptr);
    }
    EXPECT_EQ(fresh.wb.savedLU, k.saved);
    EXPECT_EQ(fresh.main[ctl::cmdSaveLU].enabled, k.saved);
    EXPECT_EQ(fresh.wb.savedL.empty(), !k.saved);
    EXPECT_EQ(fresh.main[ctl::cmdCreateSystem].enabled, k.saved);
  }
}

// Unlike a missing pivot, an arithmetic fault leaves flags and count labels untouched as well as
// data. Both cases run on the same Core after one good LU and one good QR, so each also shows that
// neither task disturbs the other's results.
TEST_F(FactorTasks, ArithmeticFaultsPublishNothing) {
  RunLU(Rows({{3}}), true);
  RunQR(Rows({{3}}));
  ASSERT_TRUE(desktop.messages.empty());
  struct Case {
    const char* name;
    TaskId task;
    Matrix a;
    const char* message;
  };
  // The elimination computes 1e308 + 1e308, beyond the largest double of about 1.8e308; the QR
  // case squares 1e200, giving 1e400.
  const Case cases[] = {
      {"LU elimination overflows", Task::LUFactors, Rows({{1, 1e308}, {-1, 1e308}}),
       "LU factors of A could not be computed: the arithmetic met overflow. The previous "
       "result is kept."},
      {"QR sum of squares overflows", Task::QRFactors, Rows({{1e200}, {1e200}}),
       "QR factors of A could not be computed: the arithmetic met overflow. The previous "
       "result is kept."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetA(k.a);
    cmdTask_Click(core, k.task);
    EXPECT_EQ(desktop.lastText(), k.message);
    EXPECT_EQ(desktop.messages.back().icon, MessageIcon::Critical);
    EXPECT_EQ(Data(FrameId::U), Rows({{3}}));
    EXPECT_EQ(c(ctl::lblRowsUfactor).text, "1");
    EXPECT_EQ(Data(FrameId::R), Rows({{3}}));
    EXPECT_EQ(c(ctl::lblRowsQfactor).text, "1");
    EXPECT_TRUE(core.wb.exists(FrameId::L));
    EXPECT_TRUE(core.wb.exists(FrameId::Q));
  }
}

TEST_F(FactorTasks, RunningOutOfMemoryChangesNothing) {
  RunLU(Rows({{0, 1}, {1, 0}}), true);
  RunQR(Rows({{2}}));
  Matrix large(200, 200);  // each factor and its grid need about 320 kB
  for (std::int32_t i = 1; i <= 200; ++i) large(i, i) = 1;
  // A is published before the allocation limit applies, because storing it needs a large block
  // too.
  SetA(large);
  for (TaskId t : {Task::LUFactors, Task::QRFactors}) {
    SCOPED_TRACE(t);
    {
      // The limit lies well under the 320,000 bytes of a 200 by 200 matrix of doubles. The inner
      // block ends it before the checks, which allocate for themselves.
      test::FailLargeAllocations fail(100'000);
      cmdTask_Click(core, t);
    }
    EXPECT_NE(desktop.lastText().find("too large for the memory available"), std::string::npos)
        << desktop.lastText();
    EXPECT_EQ(Data(FrameId::U), Rows({{1, 0}, {0, 1}}));
    EXPECT_EQ(Data(FrameId::Exchanges), Column({2, 1}));
    EXPECT_EQ(c(ctl::lblRowsLfactor).text, "2");
    EXPECT_EQ(Data(FrameId::Q), Rows({{1}}));
    EXPECT_EQ(c(ctl::lblRowsQfactor).text, "1");
    EXPECT_EQ(core.wb.savedU, Rows({{1, 0}, {0, 1}}));
  }
}

// The first column has length 5, so its unit vector is (0.6, 0.8) and the entry beside the 5 is
// 0.8 * 5 = 4. Subtracting that leaves (-2.4, 1.8), of length 3, whose unit vector (-0.8, 0.6) is
// the second column of Q.
TEST_F(FactorTasks, QRPublishesBothFactors) {
  RunQR(Rows({{3, 0}, {4, 5}}));
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(Data(FrameId::R), Rows({{5, 4}, {0, 3}}));
  EXPECT_EQ(Data(FrameId::Q).rows(), 2);
  EXPECT_TRUE(core.wb.exists(FrameId::Q));
  EXPECT_TRUE(core.wb.exists(FrameId::R));
  for (FrameId f : {FrameId::Q, FrameId::R}) {
    EXPECT_TRUE(FrameVisible(f));
    EXPECT_TRUE(WindowShown(f));
  }
  EXPECT_EQ(core.grids.Get(FrameId::Q).grid.CellText(1, 2), "-0.8");
  EXPECT_EQ(core.grids.Get(FrameId::R).grid.CellText(2, 2), "3");

  // Q takes the shape of A and R is square in its columns: a 3 by 1 input of length 3 gives a 3 by
  // 1 Q and a 1 by 1 R.
  RunQR(Rows({{1}, {2}, {2}}));
  EXPECT_EQ(c(ctl::lblRowsQfactor).text, "3");
  EXPECT_EQ(c(ctl::lblColsQfactor).text, "1");
  EXPECT_EQ(c(ctl::lblRowsRfactor).text, "1");
  EXPECT_EQ(Data(FrameId::R), Rows({{3}}));
}

TEST_F(FactorTasks, QRFailureClearsTheFlagAndLeavesTheEarlierRun) {
  RunQR(Rows({{3, 0}, {4, 5}}));
  // The second column equals the first, so nothing is left of it after the projection and there is
  // no direction to normalise.
  RunQR(Rows({{1, 1}, {2, 2}, {0, 0}}));
  EXPECT_EQ(desktop.lastText(), "CAN'T FACTOR.");
  EXPECT_EQ(desktop.messages.back().icon, MessageIcon::None);
  EXPECT_FALSE(core.wb.exists(FrameId::Q));
  EXPECT_FALSE(core.wb.exists(FrameId::R));
  EXPECT_TRUE(FrameVisible(FrameId::Q));
  EXPECT_TRUE(WindowShown(FrameId::R));
  EXPECT_EQ(Data(FrameId::R), Rows({{5, 4}, {0, 3}})) << "what the R window still shows";
  // The Q label has moved to the failed attempt's 3 rows, although the matrices still belong to
  // the 2 by 2 run.
  EXPECT_EQ(c(ctl::lblRowsQfactor).text, "3");
  EXPECT_EQ(c(ctl::lblColsRfactor).text, "2");

  // A first run that fails shows nothing at all.
  test::FakeDesktop d;
  Core fresh(d);
  // A zero column has length 0, so the factorization fails at its first step.
  PublishMatrix(fresh, FrameId::A, Rows({{0}}), {.showWindow = false});
  cmdTask_Click(fresh, Task::QRFactors);
  EXPECT_EQ(d.lastText(), "CAN'T FACTOR.");
  EXPECT_EQ(fresh.grids.Find(FrameId::Q), nullptr);
  EXPECT_FALSE(fresh.main[ctl::fraFrame(7)].visible);
}

}  // namespace
}  // namespace mxb
