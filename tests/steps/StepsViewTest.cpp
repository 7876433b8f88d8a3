// The Steps window's state: what it reads from the workbench, what it refuses, what
// it copies and prints, and that the workbench stays exactly as it was.
#include "core/steps/StepsView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "numeric/Determinant.h"
#include "core/grids/GridWindow.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// The click handler takes a position in the task list, so tests look it up by task and don't
// depend on the order of the list. A task that is not listed gives -1.
int IndexOf(StepsTask t) {
  const auto tasks = StepsTasks();
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i].task == t) return static_cast<int>(i);
  }
  return -1;
}

// A workbench on a fake desktop, plus the window's state. The desktop must be declared before the
// core, which is built from it: members are constructed in the order of declaration.
struct Rig {
  test::FakeDesktop desktop;
  Core core{desktop};
  StepsView view;

  // Publishes a matrix of the right size first, then enters the cells one by one as text, so that
  // the exact track can start from the decimals as typed. The first row sets the number of
  // columns, so there must be at least one row.
  void TypeA(const std::vector<std::vector<const char*>>& texts) {
    const auto rows = static_cast<std::int32_t>(texts.size());
    const auto cols = static_cast<std::int32_t>(texts[0].size());
    PublishMatrix(core, FrameId::A, Matrix(rows, cols));
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) {
        WriteTypedCell(core, FrameId::A, i, j, texts[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  }
  void Run(StepsTask t) { lstStepsTasks_Click(core, view, IndexOf(t)); }
};

TEST(StepsView, TypedDecimalsGiveTheExactTrackTheirFractions) {
  Rig r;
  r.TypeA({{".1", ".2"}, {".3", ".4"}});
  r.Run(StepsTask::Determinant);
  ASSERT_TRUE(r.view.machine && r.view.exact);
  const std::vector<std::string> lines = StepLines(r.view);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "2. R1 ↔ R2");
  // The two multipliers differ because .1 and .3 are not exact as doubles: their quotient ends in
  // 7, while the typed fractions give 1/3.
  EXPECT_EQ(lines[3], "3. R2 − 0.33333333333333337·R1 → R2   (exact: R2 − (1/3)·R1 → R2)");
  EXPECT_EQ(lines[4], "4. Determinant");
  lstSteps_Click(r.view, 4);
  const StepPane exact = ExactPane(r.view);
  ASSERT_EQ(exact.cells.size(), 1u);
  EXPECT_EQ(exact.cells[0], "-1/50");
  const StepPane machine = MachinePane(r.view);
  EXPECT_EQ(machine.cells[0], WideText(Determinant(r.core.wb.A()).value));
  // The elimination step highlights its pivot.
  lstSteps_Click(r.view, 3);
  EXPECT_EQ(MachinePane(r.view).pivotRow, 1);
  EXPECT_EQ(MachinePane(r.view).pivotCol, 1);
  // Cells run row by row, so index 2 of a 2 by 2 matrix is row 2, column 1.
  EXPECT_EQ(MachinePane(r.view).cells[2], "0");  // the eliminated entry
}

TEST(StepsView, RefusesWhatItCannotShow) {
  struct Case {
    const char* name;
    StepsTask task;
    Matrix a;
    const char* message;
  };
  const std::vector<Case> cases{
      {"not square", StepsTask::Inverse, Rows({{1, 2, 3}, {4, 5, 6}}), "The matrix must be square."},
      {"no system", StepsTask::System, Rows({{1}}), "The system does not exist yet: enter it on the workbench first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that neither a message nor a track can carry over from the case
    // before.
    Rig r;
    PublishMatrix(r.core, FrameId::A, c.a);
    r.Run(c.task);
    EXPECT_EQ(r.desktop.lastText(), c.message);
    EXPECT_FALSE(r.view.machine.has_value());
  }
}

TEST(StepsView, LargerMatricesOnlyOnRequestAndOnlyTheFirstSteps) {
  Rig r;
  // One above the limit of 12. A full factorization would need 12 + 11 + … + 1 = 78 eliminations,
  // so the 40 steps asked for below must cut it short.
  Matrix a(13, 13);
  for (std::int32_t i = 1; i <= 13; ++i) {
    for (std::int32_t j = 1; j <= 13; ++j) a(i, j) = i == j ? 4.0 : 1.0 / (i + j);
  }
  PublishMatrix(r.core, FrameId::A, a);
  r.Run(StepsTask::LUPivoting);
  EXPECT_FALSE(r.view.machine.has_value());
  EXPECT_TRUE(r.view.offerFirstSteps);
  EXPECT_NE(r.view.message.find("up to order 12"), std::string::npos);
  // The offer appears in the window's own message and no message box opens, unlike the refusals
  // above.
  EXPECT_TRUE(r.desktop.messages.empty());
  cmdFirstSteps_Click(r.core, r.view);
  ASSERT_TRUE(r.view.machine.has_value());
  EXPECT_EQ(r.view.machine->steps.size(), kFirstSteps);
  EXPECT_TRUE(r.view.machine->truncated);
  EXPECT_EQ(r.view.message, "The first 40 steps only.");
}

TEST(StepsView, TinyPivotWithoutPivotingShowsTheGrowthAndTheDigitsLost) {
  Rig r;
  r.TypeA({{"1E-20", "1"}, {"1", "1"}});
  r.Run(StepsTask::LUNoPivoting);
  ASSERT_GE(r.view.summary.size(), 3u);
  EXPECT_EQ(r.view.summary[0],
            "Largest entry of the machine track: 1E+20 (growth factor 1E+20); of the exact track: 1E+20.");
  // The product's last entry is 1e20·1 - 1e20 = 0 where the matrix has 1, so not one digit is
  // right.
  EXPECT_EQ(r.view.summary[1], "The machine's L·U gives back P·A to about 0 correct digits.");
  EXPECT_EQ(r.view.summary[2], "With pivoting instead: growth factor 1, L·U gives back P·A to every digit.");
}

// Without pivoting the multiplier overflows: the machine track shows the infinities
// it computed, and the summary measures them without reading an exact value of one.
TEST(StepsView, AnOverflowInTheMachineTrackIsShownNotFatal) {
  Rig r;
  // The multiplier 1e300 / 1e-300 would be 1e600, beyond the range of a double, and becomes
  // infinity; u22 = 1 - infinity is then -infinity.
  PublishMatrix(r.core, FrameId::A, Rows({{1e-300, 1e300}, {1e300, 1}}));
  r.Run(StepsTask::LUNoPivoting);
  ASSERT_TRUE(r.view.machine.has_value());
  EXPECT_EQ(r.view.machine->results.at(1).second(2, 2), -INFINITY);
  EXPECT_EQ(r.view.summary.at(1), "The machine's L·U gives back P·A to about 0 correct digits.");
  EXPECT_FALSE(StepsText(r.view).empty());
  EXPECT_TRUE(r.desktop.messages.empty());
}

TEST(StepsView, CopiesAndPrintsBothTracksAndLeavesTheWorkbench) {
  Rig r;
  PublishMatrix(r.core, FrameId::A, Rows({{2, 0}, {0, 4}}));
  // A copy, not a reference, so the comparison at the end sees the state from before the run, the
  // copying and the printing.
  Workbench before = r.core.wb;
  r.Run(StepsTask::Inverse);
  cmdCopyStepsLatex_Click(r.core, r.view);
  // rfind from position 0 finds a match at the very start or nowhere, so this tests the beginning
  // of the text.
  EXPECT_EQ(r.desktop.clipboard.rfind("% machine track\n\\begin{bmatrix}\n2 & 0", 0), 0u);
  EXPECT_NE(r.desktop.clipboard.find("% exact track\n"), std::string::npos);
  cmdCopyStepsText_Click(r.core, r.view);
  EXPECT_EQ(r.desktop.clipboard.rfind("Inverse (Gauss-Jordan) of a 2 by 2 matrix, machine track\nStart:\n2\t0\n", 0), 0u);
  // Set before the click, so that the fake desktop has a printer to offer.
  r.desktop.printer.present = true;
  cmdPrintSteps_Click(r.core, r.view);
  ASSERT_EQ(r.desktop.printer.printed.size(), 1u);
  // Index 2 is the first matrix row, after the title and the start line. Print puts two spaces
  // where the copied text has a tab.
  EXPECT_EQ(r.desktop.printer.printed[0].lines.at(2), "2  0");
  EXPECT_EQ(r.core.wb.A(), before.A());
  EXPECT_EQ(r.core.wb.present, before.present);
}

}  // namespace
}  // namespace mxb
