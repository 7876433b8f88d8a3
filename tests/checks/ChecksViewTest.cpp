// The Checks window's state in core: which results it checks, that it follows the
// workbench, and that running it changes nothing the tasks published.
#include "core/checks/ChecksView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/systems/Solvers.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Entry (i, j) is 1 / (i + j - 1) with indices from 1, so h(2, 3) is 0.25. These matrices are
// symmetric and notoriously ill-conditioned: at order 6 the condition number is about 1.5e7, which
// is where the 7 lost digits in the verdicts below come from.
Matrix Hilbert(std::int32_t n) {
  Matrix h(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) h(i, j) = 1.0 / (i + j - 1);
  }
  return h;
}

// A workbench with the same matrix as A and B, so that tasks of two operands can run as well. The
// desktop is declared before the core because the core is constructed from it, and members are
// built in that order and destroyed in reverse.
struct Bench {
  test::FakeDesktop desktop;
  Core core{desktop};

  explicit Bench(const Matrix& a) {
    core.wb.A() = a;
    core.wb.setExists(FrameId::A, true);
    core.wb.B() = a;
    core.wb.setExists(FrameId::B, true);
  }

  // Gives nullptr when no entry has the key, which the tests use to show that checks are gone. The
  // pointer leads into the entries themselves, so it is looked up again after anything that may
  // change them.
  const CheckEntry* Entry(const std::string& key) const {
    for (const CheckEntry& e : core.checks.entries) {
      if (e.key == key) return &e;
    }
    return nullptr;
  }

  // Counts the long tasks the fake desktop recorded under the caption "Checks"; a comparison that
  // holds adds 1. This tells checks computed again from checks that were kept.
  int ChecksRuns() const {
    int runs = 0;
    for (const std::string& caption : desktop.longTasks) runs += caption == "Checks";
    return runs;
  }
};

// Everything a task publishes: the numbers, the texts of the main window, the log.
struct Published {
  Workbench wb;
  std::vector<std::pair<std::string, Control>> controls;
  std::vector<std::string> log;

  // Takes copies, so a snapshot does not change when its core runs further tasks.
  explicit Published(const Core& core) : wb(core.wb) {
    for (const auto& [name, c] : core.main.all()) controls.emplace_back(name, c);
    log = core.results.lines;
  }
};

void ExpectSame(const Published& x, const Published& y) {
  for (int f = 0; f < kFrameCount; ++f) {
    EXPECT_EQ(x.wb.matrices[static_cast<std::size_t>(f)].data, y.wb.matrices[static_cast<std::size_t>(f)].data) << f;
  }
  EXPECT_EQ(x.wb.present, y.wb.present);
  EXPECT_EQ(x.wb.determinant.value, y.wb.determinant.value);
  EXPECT_EQ(x.wb.definiteness.text, y.wb.definiteness.text);
  EXPECT_EQ(x.wb.eigen.eigenvalues, y.wb.eigen.eigenvalues);
  EXPECT_EQ(x.wb.eigen.eigenvectors, y.wb.eigen.eigenvectors);
  // The controls are compared by position, so unequal counts must stop here before the loop
  // indexes both lists. The assertion leaves this helper alone; the calling test goes on.
  ASSERT_EQ(x.controls.size(), y.controls.size());
  for (std::size_t k = 0; k < x.controls.size(); ++k) {
    EXPECT_EQ(x.controls[k].second.text, y.controls[k].second.text) << x.controls[k].first;
    EXPECT_EQ(x.controls[k].second.enabled, y.controls[k].second.enabled) << x.controls[k].first;
    EXPECT_EQ(x.controls[k].second.visible, y.controls[k].second.visible) << x.controls[k].first;
  }
  EXPECT_EQ(x.log, y.log);
}

// Each task run on one workbench with the checks after it and on another without:
// every published number, text and log line the same, also for the task run again.
TEST(ChecksView, ThePublishedOutputsAreTheSameWithAndWithoutTheChecks) {
  const std::vector<TaskId> tasks = {Task::Determinant, Task::Inverse,   Task::Adjoint,   Task::AdjointByInverse,
                                     Task::LUFactors,   Task::QRFactors, Task::Definiteness, Task::Eigen,
                                     Task::Product,     Task::Transpose, Task::Sum};
  // An ill-conditioned matrix, a singular one (1 * 4 - 2 * 2 = 0) and an unsymmetric one with
  // determinant 21, so that the tasks are compared on troublesome input as well as on ordinary
  // input.
  for (const Matrix& a : {Hilbert(6), Rows({{1, 2}, {2, 4}}), Rows({{0.5, -1, 2}, {3, 0.25, 1}, {-2, 1, 4}})}) {
    Bench plain(a);
    Bench checked(a);
    for (TaskId t : tasks) {
      SCOPED_TRACE(t);
      cmdTask_Click(plain.core, t);
      cmdTask_Click(checked.core, t);
      // The single difference between the two benches; whatever ExpectSame finds unequal comes
      // from here.
      FollowLastTask(checked.core);
      ExpectSame(Published(plain.core), Published(checked.core));
      EXPECT_EQ(plain.desktop.messages.size(), checked.desktop.messages.size());
    }
    // The second round runs no checks on either bench. It shows that what the earlier checks left
    // behind does not alter a later task.
    for (TaskId t : tasks) {
      cmdTask_Click(plain.core, t);
      cmdTask_Click(checked.core, t);
    }
    ExpectSame(Published(plain.core), Published(checked.core));
    // If no checks had run, the comparisons above would hold without proving anything.
    EXPECT_GE(checked.core.checks.entries.size(), 8u) << "the checks ran";
  }
}

TEST(ChecksView, FollowsTheResultsOnTheWorkbench) {
  Bench bench(Hilbert(6));
  // The workbench holds A and B but no result yet.
  FollowLastTask(bench.core);
  EXPECT_TRUE(bench.core.checks.entries.empty());
  EXPECT_EQ(bench.ChecksRuns(), 0) << "nothing to check runs nothing";

  cmdTask_Click(bench.core, Task::Inverse);
  FollowLastTask(bench.core);
  ASSERT_NE(bench.Entry("Inverse"), nullptr);
  EXPECT_EQ(bench.Entry("Inverse")->report.verdict, "7 digits lost to conditioning");

  cmdTask_Click(bench.core, Task::Determinant);
  FollowLastTask(bench.core);
  ASSERT_NE(bench.Entry("Determinant"), nullptr);
  ASSERT_NE(bench.Entry("Inverse"), nullptr) << "the inverse keeps its checks";
  // One run for the inverse and one for the determinant. The count must still be 2 after the
  // inverse is computed a second time.
  EXPECT_EQ(bench.ChecksRuns(), 2);

  // The same inverse again: its checks are kept, not computed again.
  cmdTask_Click(bench.core, Task::Inverse);
  FollowLastTask(bench.core);
  EXPECT_EQ(bench.ChecksRuns(), 2);

  // A result that leaves the workbench takes its checks along.
  bench.core.wb.setExists(FrameId::Inverse, false);
  FollowLastTask(bench.core);
  EXPECT_EQ(bench.Entry("Inverse"), nullptr);
  EXPECT_NE(bench.Entry("Determinant"), nullptr);
}

TEST(ChecksView, CancelledChecksLeaveANoteAndComeBackOnOpen) {
  Bench bench(Hilbert(6));
  cmdTask_Click(bench.core, Task::LUFactors);
  // The reports made by the LU task itself are already recorded, so one more than their number is
  // the next report, the first that the checks make. If 3 were recorded, the fourth would cancel.
  // Setting this before the task would aim at the task instead.
  bench.desktop.cancelAtReport = bench.desktop.progress.size() + 1;
  FollowLastTask(bench.core);
  ASSERT_NE(bench.Entry("LU"), nullptr);
  EXPECT_TRUE(bench.Entry("LU")->skipped);
  EXPECT_EQ(bench.Entry("LU")->report.verdict, "not checked: the checks were cancelled");
  EXPECT_NE(bench.core.checks.note.find("cancelled"), std::string::npos);

  // After the next task they stay skipped; opening the window computes them.
  bench.desktop.cancelAtReport.reset();
  FollowLastTask(bench.core);
  EXPECT_TRUE(bench.Entry("LU")->skipped);
  cmdChecks_Click(bench.core);
  EXPECT_FALSE(bench.Entry("LU")->skipped);
  EXPECT_EQ(bench.Entry("LU")->report.verdict, "as accurate as 64-bit arithmetic allows");
  EXPECT_TRUE(bench.core.checks.note.empty());
  EXPECT_TRUE(bench.core.checks.window.visible);
}

TEST(ChecksView, SystemSolutionsAreCheckedByTheirMode) {
  // Mode 0 on Hilbert 6 with b = 1; mode 2 on an overdetermined system.
  Bench bench(Hilbert(6));
  // Six equations with the right-hand side in column 7, hence one column more than the matrix.
  Matrix s(6, 7);
  for (std::int32_t i = 1; i <= 6; ++i) {
    for (std::int32_t j = 1; j <= 6; ++j) s(i, j) = 1.0 / (i + j - 1);
    s(i, 7) = 1.0;
  }
  // The system is written straight to the workbench, without the panel's handlers, so its presence
  // and its mode have to be set here too.
  bench.core.wb.slot(FrameId::System).data = s;
  bench.core.wb.setExists(FrameId::System, true);
  bench.core.wb.systemMode = 0;
  SolveOneShot(bench.core);
  FollowLastTask(bench.core);
  ASSERT_NE(bench.Entry("Solution"), nullptr);
  EXPECT_EQ(bench.Entry("Solution")->report.subject, "One-shot solution");
  EXPECT_EQ(bench.Entry("Solution")->report.verdict, "7 digits lost to conditioning");

  Matrix over(8, 3);
  for (std::int32_t i = 1; i <= 8; ++i) {
    over(i, 1) = 1.0;
    over(i, 2) = i;
    // Row 3 is 1, 3, 7: the unknowns are the constant and the slope of a line, and 1 + 2 * 3 = 7.
    // All eight points lie on that line, so the best fit leaves no remainder.
    over(i, 3) = 2.0 * i + 1.0;  // b = 1 + 2 t, fitted exactly
  }
  // The frame still exists from the first half; its data and the mode are replaced. The entry
  // keeps the key "Solution", so the changed subject shows that the checks followed the new
  // solution.
  bench.core.wb.slot(FrameId::System).data = over;
  bench.core.wb.systemMode = 2;
  SolveOverdetermined(bench.core);
  FollowLastTask(bench.core);
  ASSERT_NE(bench.Entry("Solution"), nullptr);
  EXPECT_EQ(bench.Entry("Solution")->report.subject, "Solution by the normal equations");
}

TEST(ChecksView, TheTextNamesTheLibraryAndGoesOntoTheClipboard) {
  // The rows are multiples of each other in small integers, so elimination reaches a pivot of
  // exactly zero with no rounding. That is the case the two sentences searched for below describe.
  Bench bench(Rows({{1, 2}, {2, 4}}));
  cmdTask_Click(bench.core, Task::Determinant);
  FollowLastTask(bench.core);
  const std::vector<std::string> lines = ChecksLines(bench.core.checks);
  // Stops the test before lines[1] is read from a text that is too short.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1].rfind("Reference library: LAPACK ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("OpenBLAS"), std::string::npos);
  std::string joined;
  // The clipboard must hold this same text, with a newline after the last line too.
  for (const std::string& line : lines) joined += line + "\n";
  EXPECT_NE(joined.find("the determinant is exact zero only because a pivot cancelled exactly"), std::string::npos);
  EXPECT_NE(joined.find("Verdict: not trustworthy: A is singular to working precision"), std::string::npos);
  cmdCopyChecks_Click(bench.core);
  EXPECT_EQ(bench.desktop.clipboard, joined);
}

}  // namespace
}  // namespace mxb
