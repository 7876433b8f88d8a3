/*
 * These tests run the eigenvalue task on matrix A and follow its result into the log, the
 * workbench and the two frames for eigenvalues and eigenvectors. A run reads four text fields,
 * finds real eigenvalues, seeks a unit vector for each, and then stores and shows everything. A
 * run that is refused, cancelled, out of memory or stopped by an arithmetic fault must leave the
 * earlier result whole; the fault alone adds a note to the log. Snapshots taken before such a run
 * are compared with the state after it.
 */
#include "core/tasks/Eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Frames.h"
#include "core/Lifecycle.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/ResultsLog.h"
#include "support/AllocationFailure.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Eight lines of text, one of them blank, and the ruler that closes each block in the log.
const std::vector<std::string> kNothingFound = {
    "NO EIGENVALUES FOUND.  THE REASON MAY BE ONE OF:",
    "",
    " - MATRIX HAS NO REAL EIGENVALUES",
    " - SPECIFIED ERROR TOO SMALL",
    " - SPECIFIED MAXIMUM # OF CYCLES TOO FEW",
    " - ALGORITHM BREAKDOWN: SOME MATRICES DON'T YIELD TO THE",
    "   PROCESS IN THEIR ORIGINAL FORM.  THIS GENERALLY MAY",
    "   BE REMEDIED BY INTRODUCING AN ARBITRARY SHIFT.",
    std::string(RulerLine()),
};

struct EigenTask : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }
  const GridState& Grid(FrameId f) { return core.grids.Get(f).grid; }
  // Find returns null for a frame without a window, and that counts as not shown. Get returns a
  // reference and so cannot report that a window is absent.
  bool WindowShown(FrameId f) {
    const GridWindow* w = core.grids.Find(f);
    return w != nullptr && w->window.visible;
  }
  // A is published without showing its window, so that the windows checked later are those of the
  // task.
  void SetA(const Matrix& a) { PublishMatrix(core, FrameId::A, a, {.showWindow = false}); }
  void Run() { cmdTask_Click(core, Task::Eigen); }
  const std::vector<std::string>& Log() { return core.results.lines; }

  // Everything a run may change, to compare before and after a run that must not.
  struct Snapshot {
    EigenResult eigen;
    EigenParameters parameters;
    std::vector<std::string> lines;
    bool valuesExist, vectorsExist, valueFrame, vectorFrame, resultsShown;
    std::string rowsValues, rowsVectors, colsVectors;
    std::int32_t workRows;
  };
  // The braces fill Snapshot by position. Several neighbours share a type, so the compiler would
  // not notice two bools or two strings in the wrong order; keep this list and the struct in step.
  Snapshot Take() {
    return {core.wb.eigen,
            core.wb.eigenParameters,
            Log(),
            core.wb.exists(FrameId::Eigenvalues),
            core.wb.exists(FrameId::Eigenvectors),
            c(ctl::fraFrame(13)).visible,
            c(ctl::fraFrame(12)).visible,
            core.results.window.visible,
            c(ctl::lblRowsEigenvalues).text,
            c(ctl::lblRowsEigenvectors).text,
            c(ctl::lblColsEigenvectors).text,
            core.wb.workRows};
  }
  // The log is not compared here, because a run stopped by an arithmetic fault adds lines of its
  // own. Callers check it themselves.
  void ExpectUnchanged(const Snapshot& s) {
    const EigenResult& e = core.wb.eigen;
    EXPECT_EQ(e.order, s.eigen.order);
    EXPECT_EQ(e.foundCount, s.eigen.foundCount);
    EXPECT_EQ(e.eigenvalues, s.eigen.eigenvalues);
    EXPECT_EQ(e.positions, s.eigen.positions);
    EXPECT_EQ(e.eigenvectors, s.eigen.eigenvectors);
    EXPECT_EQ(e.statuses, s.eigen.statuses);
    EXPECT_EQ(e.convergedCount, s.eigen.convergedCount);
    EXPECT_EQ(core.wb.eigenParameters.errorBound, s.parameters.errorBound);
    EXPECT_EQ(core.wb.eigenParameters.cycleLimit, s.parameters.cycleLimit);
    const Snapshot now = Take();
    EXPECT_EQ(now.valuesExist, s.valuesExist);
    EXPECT_EQ(now.vectorsExist, s.vectorsExist);
    EXPECT_EQ(now.valueFrame, s.valueFrame);
    EXPECT_EQ(now.vectorFrame, s.vectorFrame);
    EXPECT_EQ(now.rowsValues, s.rowsValues);
    EXPECT_EQ(now.rowsVectors, s.rowsVectors);
    EXPECT_EQ(now.colsVectors, s.colsVectors);
    EXPECT_EQ(now.workRows, s.workRows);
  }
};

// diag(3, 1) with an additional shift of 2: the first eigenvalue taken, 1, is shifted
// to -1 and its vector converges; the second, 3, is shifted onto the other
// eigenvalue 1, so its shifted matrix is singular.
TEST_F(EigenTask, AConvergedAndASingularVectorMakeTheirBlocks) {
  SetA(Rows({{3, 0}, {0, 1}}));
  c(ctl::txtPert).text = "2";
  Run();

  const EigenResult& e = core.wb.eigen;
  ASSERT_EQ(e.order, 2);
  ASSERT_EQ(e.foundCount, 2);
  // The status is 0 for a vector that converged and -1 for a singular shifted matrix; a later test
  // shows 1 for one that did not converge. Rows follow the order in which the eigenvalues were
  // found.
  EXPECT_EQ(e.statuses, Rows({{0}, {-1}}));
  EXPECT_EQ(e.convergedCount, 1);
  // The number in EVL is the position on the diagonal, not the order of finding: 1 stands at
  // position 2 and was found first. EVC(1,2) is therefore component 1 for position 2, yet it is
  // stored in column 1 of the eigenvectors.
  const std::vector<std::string> expected = {
      "REAL EIGENVALUES FOUND:",
      "EVL(2)=1",
      "EVL(1)=3",
      "",
      "UNIT EIGENVECTORS:",
      "EVL(2)=1",
      "          EVC(1,2)=" + WideText(e.eigenvectors(1, 1)),
      "          EVC(2,2)=" + WideText(e.eigenvectors(2, 1)),
      "",
      "EVL(1)=3  YIELDS SINGULAR MATRIX.",
      std::string(RulerLine()),
  };
  EXPECT_EQ(Log(), expected);
  // The sign of a unit eigenvector is arbitrary, so its size is compared.
  EXPECT_NEAR(std::fabs(e.eigenvectors(2, 1)), 1.0, 1e-6);
  EXPECT_EQ(desktop.beeps, 1) << "a singular case makes no sound";
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(core.results.window.visible);
  EXPECT_TRUE(c(ctl::cmdShowResults).enabled);
  EXPECT_EQ(core.wb.workRows, 2);
  EXPECT_EQ(core.wb.workCols, 2);

  // Frame 13 and its grid: one row per eigenvalue, the label in column 0.
  EXPECT_TRUE(core.wb.exists(FrameId::Eigenvalues));
  EXPECT_TRUE(c(ctl::fraFrame(13)).visible);
  EXPECT_EQ(c(ctl::lblRowsEigenvalues).text, "2");
  EXPECT_EQ(c(ctl::lblColsEigenvalues).text, "1");
  EXPECT_TRUE(WindowShown(FrameId::Eigenvalues));
  const GridState& values = Grid(FrameId::Eigenvalues);
  EXPECT_EQ(values.rows(), 2);
  // Column 0 holds the label and column 1 the value. There is no heading row, so the first
  // eigenvalue is in row 0.
  EXPECT_EQ(values.cols(), 2);
  EXPECT_EQ(values.CellText(0, 0), "EVL(2)=");
  EXPECT_EQ(values.CellText(0, 1), "1");
  EXPECT_EQ(values.CellText(1, 0), "EVL(1)=");
  EXPECT_EQ(values.CellText(1, 1), "3");
  EXPECT_EQ(values.ColumnWidth(1), core.wb.NarrowColumnWidth);

  // Frame 12: N0 rows and the converged count in its displays, a column per
  // eigenvalue in its grid, the singular one left blank.
  EXPECT_TRUE(core.wb.exists(FrameId::Eigenvectors));
  EXPECT_TRUE(c(ctl::fraFrame(12)).visible);
  EXPECT_EQ(c(ctl::lblRowsEigenvectors).text, "2");
  EXPECT_EQ(c(ctl::lblColsEigenvectors).text, "1");
  EXPECT_TRUE(WindowShown(FrameId::Eigenvectors));
  const GridState& vectors = Grid(FrameId::Eigenvectors);
  // Two heading rows, the eigenvalue and its position, stand above one row per component: 2 + 2 =
  // 4. The columns are one for the row numbers and one per eigenvalue: 1 + 2 = 3.
  EXPECT_EQ(vectors.rows(), 4);
  EXPECT_EQ(vectors.cols(), 3);
  EXPECT_EQ(vectors.CellText(1, 1), "2");
  EXPECT_EQ(vectors.CellText(1, 2), "1");
  EXPECT_EQ(vectors.CellText(2, 0), "1");
  EXPECT_EQ(vectors.CellText(3, 0), "2");
  EXPECT_EQ(vectors.CellText(0, 1), "1");
  EXPECT_EQ(vectors.CellText(0, 2), "3");
  // Component 2 is in grid row 3, because the two heading rows shift component i to row i + 1.
  EXPECT_EQ(vectors.CellText(3, 1), NarrowText(e.eigenvectors(2, 1)));
  EXPECT_EQ(vectors.CellText(2, 2), "");
  EXPECT_EQ(vectors.CellText(3, 2), "");
}

TEST_F(EigenTask, ADiagonalMatrixListsItsEntriesFromTheBottomUp) {
  // A diagonal matrix has its entries as eigenvalues, and their order here is neither rising nor
  // falling. The list 2.5, -1, 3 therefore shows that the search goes by position and does not
  // sort.
  SetA(Rows({{3, 0, 0}, {0, -1, 0}, {0, 0, 2.5}}));
  Run();
  ASSERT_GE(Log().size(), 5u);
  EXPECT_EQ(std::vector<std::string>(Log().begin(), Log().begin() + 6),
            (std::vector<std::string>{"REAL EIGENVALUES FOUND:", "EVL(3)=2.5", "EVL(2)=-1",
                                      "EVL(1)=3", "", "UNIT EIGENVECTORS:"}));
  EXPECT_EQ(core.wb.eigen.convergedCount, 3);
  EXPECT_EQ(desktop.beeps, 3);
  // Each converged vector: its EVL line and one EVC line per component.
  EXPECT_EQ(Log().size(), 6u + 3u * 4u + 1u);
  // The prefix has 10 spaces and 9 characters, 19 in all; the number after it depends on the
  // iteration and is left out.
  EXPECT_EQ(Log()[7].substr(0, 19), "          EVC(1,3)=");
  EXPECT_EQ(Log().back(), RulerLine());
  EXPECT_EQ(c(ctl::lblColsEigenvectors).text, "3");
}

TEST_F(EigenTask, OrderOneTakesItsOnlyEntry) {
  SetA(Rows({{-4}}));
  Run();
  EXPECT_EQ(core.wb.eigen.foundCount, 1);
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[1], "EVL(1)=-4");
  EXPECT_EQ(Log()[4], "EVL(1)=-4");
  EXPECT_EQ(Log()[5], "          EVC(1,1)=" + WideText(core.wb.eigen.eigenvectors(1, 1)));
  // A unit vector of one component can be just 1 or -1.
  EXPECT_EQ(std::fabs(core.wb.eigen.eigenvectors(1, 1)), 1.0);
}

TEST_F(EigenTask, NothingFoundWritesTheEightLinesAndTouchesNoFrame) {
  // A quarter turn of the plane has the eigenvalues i and -i, so no number of cycles yields a real
  // one.
  SetA(Rows({{0, -1}, {1, 0}}));
  c(ctl::txtMaxcy).text = "5";
  Run();
  EXPECT_EQ(Log(), kNothingFound);
  // The order is stored even with nothing found, so a found count of 0 next to an order of 2 tells
  // this case from no run at all.
  EXPECT_EQ(core.wb.eigen.order, 2);
  EXPECT_EQ(core.wb.eigen.foundCount, 0);
  EXPECT_FALSE(core.wb.exists(FrameId::Eigenvalues));
  EXPECT_FALSE(c(ctl::fraFrame(13)).visible);
  EXPECT_FALSE(c(ctl::fraFrame(12)).visible);
  // Find shows that the windows were not even made, which is more than being hidden.
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvalues), nullptr);
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvectors), nullptr);
  EXPECT_TRUE(core.results.window.visible);
  EXPECT_EQ(desktop.beeps, 0);
  EXPECT_TRUE(desktop.messages.empty());
}

// Beside the log, never in it: why the run stopped with eigenvalues unsettled.
TEST_F(EigenTask, TheCycleLimitIsNamedBesideTheLogWhenItEndsTheRun) {
  const std::string raise = " eigenvalues: raise Maximum # of iterations";
  struct Case {
    const char* name;
    Matrix a;
    const char* cycles;
    std::string note;
  };
  // In the second matrix the 2 at the bottom right settles by itself and the rotation above it
  // does not, hence 1 of 3. When everything settles the note is empty, which also shows that a
  // note from an earlier case does not linger.
  const Case cases[] = {
      {"a rotation never settles", Rows({{0, -1}, {1, 0}}), "5", "stopped by the cycle limit of 5 after 0 of 2" + raise},
      {"a rotation beside a settled entry", Rows({{0, -1, 0}, {1, 0, 0}, {0, 0, 2}}), "7",
       "stopped by the cycle limit of 7 after 1 of 3" + raise},
      {"every eigenvalue settles", Rows({{3, 0, 0}, {0, -1, 0}, {0, 0, 2.5}}), "100", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetA(k.a);
    c(ctl::txtMaxcy).text = k.cycles;
    // The log is emptied so that the loop below looks at the lines of this case alone.
    ClearLog(core);
    Run();
    EXPECT_EQ(core.results.note, k.note);
    for (const std::string& line : Log()) EXPECT_EQ(line.find("cycle limit"), std::string::npos) << line;
  }
}

TEST_F(EigenTask, ARunThatFindsNothingLeavesTheEarlierFramesInPlace) {
  SetA(Rows({{1, 0}, {0, 2}}));
  Run();
  // The vectors and the cell text are copied, because the second run works on the same workbench
  // and grid.
  const Matrix vectors = core.wb.eigen.eigenvectors;
  const std::string cell(Grid(FrameId::Eigenvalues).CellText(0, 1));
  // The size of the log now is the index at which the second run's block will begin.
  const std::size_t firstBlock = Log().size();

  SetA(Rows({{0, -1}, {1, 0}}));
  Run();
  EXPECT_EQ(std::vector<std::string>(Log().begin() + static_cast<std::ptrdiff_t>(firstBlock),
                                     Log().end()),
            kNothingFound);
  EXPECT_EQ(Log()[firstBlock - 1], RulerLine()) << "each block ends with its own ruler";
  const EigenResult& e = core.wb.eigen;
  EXPECT_EQ(e.foundCount, 0);
  // The new lists have one row per line of A and hold zeroes, so the values of the first run
  // cannot be taken for those of the second.
  EXPECT_EQ(e.eigenvalues, Matrix(2, 1)) << "the lists are made anew";
  EXPECT_EQ(e.positions, Matrix(2, 1));
  EXPECT_EQ(e.eigenvectors, vectors) << "the vector fields stay";
  // The search for vectors was not reached, so the 2 converged vectors counted here are those of
  // the first matrix.
  EXPECT_EQ(e.convergedCount, 2);
  EXPECT_TRUE(core.wb.exists(FrameId::Eigenvalues));
  EXPECT_TRUE(core.wb.exists(FrameId::Eigenvectors));
  EXPECT_TRUE(c(ctl::fraFrame(13)).visible);
  EXPECT_EQ(c(ctl::lblRowsEigenvalues).text, "2");
  EXPECT_EQ(Grid(FrameId::Eigenvalues).CellText(0, 1), cell);
}

TEST_F(EigenTask, VectorsThatDoNotConvergeAreReportedAndNotShown) {
  SetA(Rows({{1, 0}, {0, 2}}));
  // One cycle is enough to list the eigenvalues of a diagonal matrix but not for a vector to
  // converge, so the run ends with values and no vectors.
  c(ctl::txtMaxcy).text = "1";
  Run();
  const std::vector<std::string> expected = {
      "REAL EIGENVALUES FOUND:",
      "EVL(2)=2",
      "EVL(1)=1",
      "",
      "UNIT EIGENVECTORS:",
      "EVL(2)=2",
      "***NO CONVERGENCE IN1 & CYCLES***",
      "EVL(1)=1",
      "***NO CONVERGENCE IN1 & CYCLES***",
      std::string(RulerLine()),
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(core.wb.eigen.statuses, Rows({{1}, {1}}));
  EXPECT_EQ(core.wb.eigen.convergedCount, 0);
  // A vector that fails to converge beeps just like one that does; the silent case is the singular
  // one.
  EXPECT_EQ(desktop.beeps, 2);
  EXPECT_TRUE(c(ctl::fraFrame(13)).visible);
  // With no converged vector there is nothing to show, so frame 12 stays hidden while frame 13
  // appears.
  EXPECT_FALSE(c(ctl::fraFrame(12)).visible);
  EXPECT_FALSE(core.wb.exists(FrameId::Eigenvectors));
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvectors), nullptr);
}

TEST_F(EigenTask, TheFourFieldsAreReadAsTyped) {
  struct Case {
    const char* error;
    const char* cycles;
    const char* criterion;
    const char* shift;
    EigenParameters read;
  };
  // The error bound is stored as half of what is typed: ".001" gives 0.0005. Cycle counts round
  // half to even, so 100.5 gives 100 and 101.5 gives 102. Text is read up to the point where the
  // number ends, so "7 days" gives 7 and "abc" gives 0. Zero and negative values are accepted as
  // typed.
  const Case cases[] = {
      {".001", "100", ".1", ".001", {0.0005, 100, 0.1, 0.001}},
      {"2", "100.5", "x", ".5e1", {1.0, 100, 0.0, 5.0}},
      {"0", "101.5", "-1", "0", {0.0, 102, -1.0, 0.0}},
      {"abc", "-3", "1e-3", "7 days", {0.0, -3, 0.001, 7.0}},
      {"1", "2147483647", "0", "1", {0.5, 2147483647, 0.0, 1.0}},
      {"1", "-2147483648", "0", "1", {0.5, -2147483648, 0.0, 1.0}},
  };
  // The order is 1, so even the largest cycle limit in the table ends at once and a negative one
  // raises no message.
  SetA(Rows({{5}}));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cycles);
    c(ctl::txtError).text = k.error;
    c(ctl::txtMaxcy).text = k.cycles;
    c(ctl::txtErs).text = k.criterion;
    c(ctl::txtPert).text = k.shift;
    Run();
    EXPECT_TRUE(desktop.messages.empty());
    const EigenParameters& p = core.wb.eigenParameters;
    EXPECT_EQ(p.errorBound, k.read.errorBound);
    EXPECT_EQ(p.cycleLimit, k.read.cycleLimit);
    EXPECT_EQ(p.shiftCriterion, k.read.shiftCriterion);
    EXPECT_EQ(p.additionalShift, k.read.additionalShift);
    EXPECT_EQ(c(ctl::txtMaxcy).text, k.cycles) << "the fields keep their texts";
  }
}

TEST_F(EigenTask, AFieldTheRunCannotHoldIsRefusedByName) {
  struct Case {
    ControlId field;
    const char* text;
    const char* message;
  };
  // "2147483647.5" is below the next whole number but rounds to 2147483648, which a 32-bit integer
  // cannot hold. The other three fields are limited by the range of a double, about 1.8e308. Where
  // the message is null, the test still expects exactly one critical message and leaves its
  // wording open.
  const Case cases[] = {
      {ctl::txtMaxcy, "3e9",
       "\"Maximum # of iterations:\" must lie between -2147483648 and 2147483647; "
       "\"3e9\" is outside that range. Eigen(A) was not run."},
      {ctl::txtMaxcy, "2147483647.5",
       "\"Maximum # of iterations:\" must lie between -2147483648 and 2147483647; "
       "\"2147483647.5\" is outside that range. Eigen(A) was not run."},
      {ctl::txtMaxcy, "-2147483649", nullptr},
      {ctl::txtMaxcy, "-1e999",
       "\"Maximum # of iterations:\" must lie between -2147483648 and 2147483647; "
       "\"-1e999\" is outside that range. Eigen(A) was not run."},
      {ctl::txtError, "1e999",
       "\"Approximate error bound:\" holds a number too large to compute with: \"1e999\". "
       "Eigen(A) was not run."},
      {ctl::txtErs, "-1e400", nullptr},
      {ctl::txtPert, "9e308", nullptr},
  };
  SetA(Rows({{1, 0}, {0, 2}}));
  Run();  // an earlier result, which must stay
  for (const Case& k : cases) {
    SCOPED_TRACE(ctl::Name(k.field) + " " + k.text);
    const Snapshot before = Take();
    // The typed text is put back at the end of the loop, so that each case has a single bad field
    // and the message can be traced to it.
    const std::string typed = c(k.field).text;
    c(k.field).text = k.text;
    desktop.messages.clear();
    Run();
    ASSERT_EQ(desktop.messages.size(), 1u);
    if (k.message != nullptr) {
      EXPECT_EQ(desktop.messages[0].text, k.message);
    }
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(Log(), before.lines) << "nothing ran";
    ExpectUnchanged(before);
    c(k.field).text = typed;
  }
}

TEST_F(EigenTask, AnArithmeticFaultEndsTheRunAndKeepsTheEarlierResult) {
  SetA(Rows({{1, 0}, {0, 2}}));
  Run();
  const Snapshot before = Take();
  // The cell is copied as text because a grid rebuilt by mistake would change what a reference
  // shows.
  const std::string cell(Grid(FrameId::Eigenvectors).CellText(2, 1));
  const int beeps = desktop.beeps;

  SetA(Rows({{1e200, 1e200}, {1e200, 1e200}}));  // the squares of the cycles overflow
  c(ctl::txtError).text = "2";                      // the parameters of the run are not kept
  Run();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "Eigen(A) could not be computed: the arithmetic met overflow and an invalid operation. "
            "The previous result is kept.");
  // The stopped run adds its own line and a ruler and nothing else, so the log stays divided into
  // blocks.
  ASSERT_EQ(Log().size(), before.lines.size() + 2);
  EXPECT_EQ(Log()[before.lines.size()],
            "EIGEN(A) STOPPED: THE ARITHMETIC MET OVERFLOW AND AN INVALID OPERATION. THE PREVIOUS "
            "RESULTS ARE KEPT.");
  EXPECT_EQ(Log().back(), RulerLine());
  // The "2" typed above would be stored as an error bound of 1; an unchanged bound shows that
  // parameters are stored together with the results and not when they are read.
  ExpectUnchanged(before);
  EXPECT_EQ(Grid(FrameId::Eigenvectors).CellText(2, 1), cell);
  EXPECT_EQ(desktop.beeps, beeps);
}

TEST_F(EigenTask, TheRunReportsItsProgressAndCancelledChangesNothing) {
  SetA(Rows({{1, 0}, {0, 2}}));
  Run();
  // A 4 by 4 A: reports from the reduction, the cycles and every vector.
  SetA(Rows({{2, -1, 0, 1}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {1, 0, -1, 2}}));
  // The first run has reported too, so both lists are emptied to hold the second run alone.
  desktop.progress.clear();
  desktop.longTasks.clear();
  Run();
  ASSERT_EQ(desktop.longTasks, std::vector<std::string>{"Eigen(A)"});
  // A copy of the full run's reports; the loop below clears the desktop's list and still needs
  // their number.
  const std::vector<double> reports = desktop.progress;
  ASSERT_GE(reports.size(), 4u);
  // Equal neighbours pass this check, so a step may report the same share twice.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << "the bar never goes back";
  EXPECT_GE(reports.front(), 0.0);
  EXPECT_LE(reports.back(), 1.0);
  EXPECT_GT(reports.back(), 0.8) << "the vectors report too";

  // Cancelled at the first report, in the middle and at the last: nothing changes
  // and nothing is said.
  for (std::size_t at : {std::size_t{1}, reports.size() / 2, reports.size()}) {
    SCOPED_TRACE(at);
    const Snapshot before = Take();
    const int beeps = desktop.beeps;
    desktop.progress.clear();
    desktop.cancelAtReport = at;
    Run();
    // The user asked for the stop, so no message is shown, unlike after a fault or a refusal.
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(Log(), before.lines);
    EXPECT_EQ(desktop.beeps, beeps);
    ExpectUnchanged(before);
  }
}

TEST_F(EigenTask, RunningOutOfMemoryChangesNothing) {
  // A large enough run that its grids, its log block and its working matrices all
  // lie above some of the limits below; whatever fails first, nothing may show.
  const std::int32_t n = 60;
  Matrix a(n, n);
  // The diagonal holds 1 to 60, so all eigenvalues are real and distinct, and the last run can
  // expect to find all 60.
  for (std::int32_t i = 1; i <= n; ++i) a(i, i) = i;
  SetA(Rows({{1, 0}, {0, 2}}));
  Run();
  SetA(a);
  // A 60 by 60 block of doubles takes 28800 bytes, between the second and third limits, so the
  // limits make different allocations fail first and stop the run at different stages.
  for (std::size_t limit : {10'000u, 20'000u, 40'000u, 80'000u}) {
    SCOPED_TRACE(limit);
    const Snapshot before = Take();
    desktop.messages.clear();
    {
      // The inner braces end the limit before the checks, which need memory for their own strings
      // and snapshots.
      test::FailLargeAllocations fail(limit);
      Run();
    }
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "Eigen(A) could not be completed: the matrix is too large for the memory available. "
              "The workbench is as it was.");
    EXPECT_EQ(Log(), before.lines);
    ExpectUnchanged(before);
    // The grids still have the shape of the 2 by 2 run: two values, and two heading rows with two
    // components.
    EXPECT_EQ(Grid(FrameId::Eigenvalues).rows(), 2);
    EXPECT_EQ(Grid(FrameId::Eigenvectors).rows(), 4);
  }
  Run();
  EXPECT_EQ(core.wb.eigen.foundCount, n) << "with the memory back, the run succeeds";
}

TEST_F(EigenTask, ResetAClearsEveryEigenResult) {
  SetA(Rows({{1, 0}, {0, 2}}));
  c(ctl::txtError).text = ".01";
  Run();
  // The reset asks for confirmation, so the answer has to be queued before the click.
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);

  const EigenResult& e = core.wb.eigen;
  EXPECT_EQ(e.order, 0);
  EXPECT_EQ(e.foundCount, 0);
  EXPECT_EQ(e.convergedCount, 0);
  // The lists are empty here, not filled with zeroes as after a run that finds nothing.
  EXPECT_TRUE(e.eigenvalues.empty());
  EXPECT_TRUE(e.positions.empty());
  EXPECT_TRUE(e.eigenvectors.empty());
  EXPECT_TRUE(e.statuses.empty());
  EXPECT_EQ(core.wb.eigenParameters.errorBound, 0.0);
  EXPECT_EQ(core.wb.eigenParameters.cycleLimit, 0);
  EXPECT_EQ(core.wb.workRows, 0);
  EXPECT_FALSE(core.wb.exists(FrameId::Eigenvalues));
  EXPECT_FALSE(core.wb.exists(FrameId::Eigenvectors));
  EXPECT_FALSE(c(ctl::fraFrame(12)).visible);
  EXPECT_FALSE(c(ctl::fraFrame(13)).visible);
  EXPECT_EQ(c(ctl::lblRowsEigenvalues).text, "");
  EXPECT_EQ(c(ctl::lblColsEigenvalues).text, "1") << "the list's column display is fixed";
  EXPECT_EQ(c(ctl::lblRowsEigenvectors).text, "");
  EXPECT_EQ(c(ctl::lblColsEigenvectors).text, "");
  // The windows are removed and not just hidden, so the next run has to build them again.
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvalues), nullptr);
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvectors), nullptr);
  EXPECT_EQ(c(ctl::txtError).text, ".01") << "the fields keep what was typed";

  // The next run reads the fields again and builds the windows afresh.
  SetA(Rows({{4}}));
  Run();
  // The ".01" left in the field is read again and halved.
  EXPECT_EQ(core.wb.eigenParameters.errorBound, 0.005);
  EXPECT_EQ(Grid(FrameId::Eigenvalues).CellText(0, 1), "4");
  EXPECT_TRUE(WindowShown(FrameId::Eigenvectors));
}

TEST_F(EigenTask, ResetWithoutARunLeavesNoWindows) {
  SetA(Rows({{1}}));
  // The reset has to cope with frames that were never set up, and clearing them must not create
  // their windows.
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvalues), nullptr);
  EXPECT_EQ(core.grids.Find(FrameId::Eigenvectors), nullptr);
  EXPECT_FALSE(core.wb.exists(FrameId::Eigenvalues));
}

TEST_F(EigenTask, ARectangularAIsRefusedBeforeTheRun) {
  SetA(Rows({{1, 2}}));
  Run();
  EXPECT_EQ(desktop.lastText(), "Matrix A is not square.");
  EXPECT_TRUE(Log().empty());
  // The squareness check stops the task before the log window is made, so not even an empty one is
  // left behind.
  EXPECT_FALSE(core.results.created);
}

TEST_F(EigenTask, FrameSetUpsReplayFromTheStoredResult) {
  // What opening a project does: the result is in place, the set-ups shape the grids.
  Workbench& wb = core.wb;
  wb.eigen.order = 2;
  wb.eigen.foundCount = 1;
  // The lists are as long as the order, 2, but foundCount is 1, so the second row is filler that
  // the set-ups must not show.
  wb.eigen.eigenvalues = Rows({{6}, {0}});
  wb.eigen.positions = Rows({{2}, {0}});
  wb.eigen.eigenvectors = Rows({{0}, {1}});
  wb.eigen.statuses = Rows({{0}});
  // The wide setting is made before the set-up, which reads it when it sizes the columns: the
  // value column becomes wide and the column of row numbers stays narrow.
  wb.slot(FrameId::Eigenvectors).wide = true;
  SetUpFrame(core, FrameId::Eigenvalues);
  SetUpFrame(core, FrameId::Eigenvectors);
  EXPECT_TRUE(wb.exists(FrameId::Eigenvalues));
  EXPECT_TRUE(wb.exists(FrameId::Eigenvectors));
  EXPECT_TRUE(c(ctl::fraFrame(13)).visible);
  EXPECT_TRUE(c(ctl::fraFrame(12)).visible);
  EXPECT_EQ(Grid(FrameId::Eigenvalues).rows(), 1);
  // The label comes from the stored position 2, although this is the first and only eigenvalue in
  // the list.
  EXPECT_EQ(Grid(FrameId::Eigenvalues).CellText(0, 0), "EVL(2)=");
  EXPECT_EQ(Grid(FrameId::Eigenvectors).rows(), 4);
  // One column for the row numbers and one for the single eigenvalue found.
  EXPECT_EQ(Grid(FrameId::Eigenvectors).cols(), 2);
  EXPECT_EQ(Grid(FrameId::Eigenvectors).CellText(1, 1), "2");
  EXPECT_EQ(Grid(FrameId::Eigenvectors).ColumnWidth(0), wb.NarrowColumnWidth);
  EXPECT_EQ(Grid(FrameId::Eigenvectors).ColumnWidth(1), wb.WideColumnWidth);
  EXPECT_FALSE(core.grids.Get(FrameId::Eigenvectors).window.visible) << "set-ups show no window";
}

}  // namespace
}  // namespace mxb
