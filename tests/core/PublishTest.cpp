/*
 * Checks that a result reaches the workbench in one piece: numbers, counts, frame, grid window and
 * cells change together or stay as they were. PublishMatrix brings in one result and
 * PublishMatrices several, with the earlier ones undone when a later one fails. RunWatched runs
 * the arithmetic and returns an empty optional on a fault, on exhausted memory or on cancelling,
 * with a message for the first two. The fake desktop records messages and progress, and a scoped
 * helper makes large allocations fail.
 */
#include "core/Publish.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <new>
#include <string>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/TaskRun.h"
#include "numeric/Progress.h"
#include "support/AllocationFailure.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

struct PublishTest : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }
  // Get hands out a reference and cannot report a missing window, so checks for absence go through
  // Find.
  const GridState& Grid(FrameId f) { return core.grids.Get(f).grid; }
};

TEST_F(PublishTest, AResultArrivesWithItsCountsFrameWindowCellsAndFlag) {
  PublishMatrix(core, FrameId::Product, Rows({{1.5, 2, 3}, {4, 5, 6}}));

  EXPECT_EQ(core.wb.slot(FrameId::Product).data, Rows({{1.5, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(c(ctl::lblRowsProduct).text, "2");
  EXPECT_EQ(c(ctl::lblColsProduct).text, "3");
  EXPECT_TRUE(c(ctl::fraFrame(4)).visible);
  EXPECT_TRUE(core.wb.exists(FrameId::Product));
  const GridWindow& w = core.grids.Get(FrameId::Product);
  EXPECT_TRUE(w.window.visible);
  // One header row and one header column are added, so a 2 by 3 matrix takes 3 by 4 cells.
  EXPECT_EQ(w.grid.rows(), 3);
  EXPECT_EQ(w.grid.cols(), 4);
  EXPECT_EQ(w.grid.CellText(0, 3), "3");
  EXPECT_EQ(w.grid.CellText(1, 1), "1.5");
  EXPECT_EQ(w.grid.CellText(2, 3), "6");
}

TEST_F(PublishTest, ListsAndPanelsGetTheirOwnLayoutsAndCounts) {
  PublishMatrix(core, FrameId::Solution, Rows({{7}, {-8}}));
  EXPECT_EQ(c(ctl::lblRowsSolution).text, "2");
  EXPECT_EQ(c(ctl::lblColsSolution).text, "1");
  EXPECT_EQ(Grid(FrameId::Solution).CellText(1, 0), "  x(2) = ");
  EXPECT_EQ(Grid(FrameId::Solution).CellText(1, 1), "-8");

  // The counts of A go into its text boxes instead of labels, and its Create button is disabled.
  // With showWindow off the grid is still built and filled, and the slot exists, but the window
  // stays hidden.
  PublishMatrix(core, FrameId::A, Rows({{1, 2}}), {.showWindow = false});
  EXPECT_EQ(c(ctl::txtRowsA).text, "1");
  EXPECT_EQ(c(ctl::txtColsA).text, "2");
  EXPECT_FALSE(c(ctl::cmdCreateA).enabled);
  EXPECT_TRUE(core.wb.exists(FrameId::A));
  EXPECT_FALSE(core.grids.Get(FrameId::A).window.visible);
  EXPECT_EQ(Grid(FrameId::A).CellText(1, 2), "2");
}

TEST_F(PublishTest, TheEditorOverTheSlotIsHiddenSoItsTextCannotLandOnTheNewNumbers) {
  PublishMatrix(core, FrameId::A, Rows({{1, 2}, {3, 4}}));
  // The reference is taken before the second publish and read after it, so publishing again has to
  // keep the same window object.
  GridWindow& w = core.grids.Get(FrameId::A);
  w.editorVisible = true;
  w.editorText = "99";
  PublishMatrix(core, FrameId::A, Rows({{5, 6}, {7, 8}}));
  EXPECT_FALSE(w.editorVisible);
  EXPECT_EQ(core.wb.A(), Rows({{5, 6}, {7, 8}}));
}

TEST_F(PublishTest, ARepublishedResultReplacesTheOldGridWhole) {
  PublishMatrix(core, FrameId::Sum, Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  // Copied before the second publish, because Grid returns a reference to the live state and the
  // old number would be lost.
  const std::uint64_t before = Grid(FrameId::Sum).revision;
  PublishMatrix(core, FrameId::Sum, Rows({{10}}));
  EXPECT_EQ(Grid(FrameId::Sum).rows(), 2);
  EXPECT_EQ(Grid(FrameId::Sum).cols(), 2);
  EXPECT_EQ(Grid(FrameId::Sum).CellText(1, 1), "10");
  EXPECT_GT(Grid(FrameId::Sum).revision, before) << "the widgets must see the change";
}

// A result too large for the memory left: nothing of the publish may show.
TEST_F(PublishTest, RunningOutOfMemoryLeavesTheSlotAsItWas) {
  PublishMatrix(core, FrameId::Inverse, Rows({{1, 2}, {3, 4}}));
  // Its grid keeps no entry texts, only its 400 header texts, whose table is the
  // one allocation of more than 3 kB in the publish.
  const Matrix large(200, 200);

  {
    test::FailLargeAllocations fail(100'000);
    // Inverse already holds a result and Transpose holds none: the first must keep its old one,
    // the second must show no trace of the attempt.
    EXPECT_THROW(PublishMatrix(core, FrameId::Inverse, large), std::bad_alloc);
    EXPECT_THROW(PublishMatrix(core, FrameId::Transpose, large), std::bad_alloc);
  }

  EXPECT_EQ(core.wb.slot(FrameId::Inverse).data, Rows({{1, 2}, {3, 4}}));
  EXPECT_EQ(c(ctl::lblRowsInverse).text, "2");
  EXPECT_EQ(Grid(FrameId::Inverse).rows(), 3);
  EXPECT_EQ(Grid(FrameId::Inverse).CellText(2, 2), "4");
  EXPECT_TRUE(core.wb.exists(FrameId::Inverse));

  EXPECT_TRUE(core.wb.slot(FrameId::Transpose).data.empty());
  EXPECT_FALSE(core.wb.exists(FrameId::Transpose));
  EXPECT_FALSE(c(ctl::fraFrame(11)).visible);
  EXPECT_EQ(core.grids.Find(FrameId::Transpose), nullptr) << "no window was left behind";
}

// Several results of one task arrive together or, when memory runs out on a later one,
// not at all: the earlier ones are put back as they were.
TEST_F(PublishTest, SeveralResultsArriveTogetherOrNotAtAll) {
  PublishMatrix(core, FrameId::Q, Rows({{1, 2}, {3, 4}}));
  const std::uint64_t seen = Grid(FrameId::Q).revision;
  // Its grid keeps no entry texts, only its 400 header texts, whose table is the
  // one allocation of more than 3 kB in the publish.
  const Matrix large(200, 200);
  {
    // The items, with their copy of the large matrix, are built before the limit starts, so the
    // failure falls inside the publish. The large one stands last, so Q and Permutation come first
    // and have to be undone.
    PublishItem items[] = {{FrameId::Q, Rows({{9}})},
                           {FrameId::Permutation, Rows({{8}}), {.showWindow = false}},
                           {FrameId::R, large}};
    test::FailLargeAllocations fail(3'000);
    EXPECT_THROW(PublishMatrices(core, items), std::bad_alloc);
  }
  EXPECT_EQ(core.wb.slot(FrameId::Q).data, Rows({{1, 2}, {3, 4}}));
  EXPECT_EQ(c(ctl::lblRowsQfactor).text, "2");
  EXPECT_EQ(Grid(FrameId::Q).rows(), 3);
  EXPECT_EQ(Grid(FrameId::Q).CellText(2, 2), "4");
  // The old texts are back, but a widget may have to draw them again, so the revision must move
  // forward and not return to the number seen before.
  EXPECT_GT(Grid(FrameId::Q).revision, seen) << "the widgets must repaint the old grid";
  EXPECT_EQ(core.grids.Find(FrameId::Permutation), nullptr) << "no window was left behind";
  EXPECT_TRUE(core.wb.slot(FrameId::Permutation).data.empty());
  EXPECT_EQ(core.grids.Find(FrameId::R), nullptr);
  EXPECT_FALSE(c(ctl::fraFrame(8)).visible);

  // The same first two items without the large one, now outside the limit: the failed attempt must
  // have left nothing that stops a later publish.
  PublishItem items[] = {{FrameId::Q, Rows({{9}})},
                         {FrameId::Permutation, Rows({{8}}), {.showWindow = false}}};
  PublishMatrices(core, items);
  EXPECT_EQ(core.wb.slot(FrameId::Q).data, Rows({{9}}));
  EXPECT_EQ(c(ctl::lblRowsQfactor).text, "1");
  EXPECT_EQ(Grid(FrameId::Q).CellText(1, 1), "9");
  EXPECT_TRUE(core.grids.Get(FrameId::Q).window.visible);
  EXPECT_TRUE(c(ctl::fraFrame(16)).visible);
  // showWindow only decides about the window; the cells are filled all the same.
  EXPECT_FALSE(core.grids.Get(FrameId::Permutation).window.visible);
  EXPECT_EQ(Grid(FrameId::Permutation).CellText(1, 1), "8");
}

TEST_F(PublishTest, RunWatchedNamesTheTaskAndTheFaultAndGivesNoResult) {
  struct Case {
    const char* what;
    double (*arithmetic)(double);
    const char* message;
  };
  // Each case raises its fault from x = 1e300: x * x would be 1e600, beyond the double range; the
  // second reduces to 0 / 0; the third divides 1e300 by 0.
  const Case cases[] = {
      {"overflow", [](double x) { return x * x; },
       "Inverse(A) could not be computed: the arithmetic met overflow. The previous result is "
       "kept."},
      {"invalid", [](double x) { return (x * 0.0 - x * 0.0) / (x * 0.0 - x * 0.0); },
       "Inverse(A) could not be computed: the arithmetic met an invalid operation. The previous "
       "result is kept."},
      {"divide by zero", [](double x) { return x / (x - x); },
       "Inverse(A) could not be computed: the arithmetic met division by zero. The previous "
       "result is kept."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::FakeDesktop d;
    Core fresh(d);
    // volatile keeps the compiler from working out the arithmetic beforehand, which could leave no
    // floating-point flag to detect at run time.
    volatile double big = 1e300;
    const std::optional<double> r =
        RunWatched(fresh, "Inverse(A)", [&] { return k.arithmetic(big); });
    EXPECT_FALSE(r.has_value());
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].text, k.message);
    EXPECT_EQ(d.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(d.messages[0].caption, "Matrivo");
  }
}

TEST_F(PublishTest, RunWatchedIgnoresFlagsRaisedBeforeItAndReportsMemory) {
  volatile double big = 1e300;
  // Raises overflow before RunWatched starts. The task itself is harmless, so blaming it for this
  // flag would be an error.
  volatile double wasted = big * big;  // a flag left by someone else
  (void)wasted;
  EXPECT_EQ(RunWatched(core, "Solve", [] { return 2.0; }), 2.0);
  EXPECT_TRUE(desktop.messages.empty());

  // The lambda only throws, so its return type is spelled out to make the optional one of int.
  const std::optional<int> r = RunWatched(core, "Solve", []() -> int { throw std::bad_alloc(); });
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(desktop.lastText(),
            "Solve could not be completed: the matrix is too large for the memory available. "
            "The workbench is as it was.");
}

TEST_F(PublishTest, TaskCaptionsComeFromTheTaskTable) {
  EXPECT_EQ(TaskCaption(Task::AdjointByInverse), "Adjoint(A) (by inverse)");
  EXPECT_EQ(TaskCaption(Task::Eigen), "Eigen(A)");
  // A number without a caption in the table gives an empty text.
  EXPECT_EQ(TaskCaption(12), "");
}

}  // namespace
}  // namespace mxb

namespace mxb {
namespace {

// A long task reports its steps; cancelling at any of them leaves no result and no
// message, as if the button had not been pressed.
TEST(LongTasks, ACancelledTaskGivesNoResultAndSaysNothing) {
  auto arithmetic = [] {
    double sum = 0.0;
    for (int k = 1; k <= 10; ++k) {
      sum = sum + k;
      // The report follows the addition, so at the tenth report the sum is already complete;
      // cancelling there must still discard it.
      ReportProgress(k, 10);
    }
    return sum;
  };
  for (std::size_t at : {1u, 5u, 10u}) {
    SCOPED_TRACE(at);
    test::FakeDesktop desktop;
    Core core(desktop);
    desktop.cancelAtReport = at;
    EXPECT_FALSE(RunWatched(core, "A * B", arithmetic).has_value());
    EXPECT_TRUE(desktop.messages.empty());
    // The report that cancels is itself recorded: cancelling at 5 leaves five entries, neither
    // four nor six.
    EXPECT_EQ(desktop.progress.size(), at) << "the work stopped at the report that cancelled it";
  }
  test::FakeDesktop desktop;
  Core core(desktop);
  // Without cancelling, 1 + 2 + ... + 10 = 55 comes through and the last report is the full range.
  EXPECT_EQ(RunWatched(core, "A * B", arithmetic), 55.0);
  EXPECT_EQ(desktop.longTasks, std::vector<std::string>{"A * B"});
  EXPECT_EQ(desktop.progress.back(), 1.0);
}

TEST(LongTasks, PhasesShareOneRangeOfProgress) {
  test::FakeDesktop desktop;
  desktop.RunLongTask("Eigen(A)", [] {
    {
      // The inner block ends this phase before the next one begins. Reports 1/2 and 2/2 land at
      // 0.25 and 0.5 of the whole; in the second phase 1/4 lands at 0.5 + 0.25 * 0.5 = 0.625.
      ProgressPhase first(0.0, 0.5);
      ReportProgress(1, 2);
      ReportProgress(2, 2);
    }
    ProgressPhase second(0.5, 1.0);
    ReportProgress(1, 4);
  });
  EXPECT_EQ(desktop.progress, (std::vector<double>{0.25, 0.5, 0.625}));
}

}  // namespace
}  // namespace mxb
