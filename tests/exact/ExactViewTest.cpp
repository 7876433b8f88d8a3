// The Exact window's state: what it reads from the workbench, what it shows beside
// the 64-bit results, and that it leaves the workbench exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/exact/ExactView.h"
#include "core/grids/GridWindow.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/ResultsLog.h"
#include "core/systems/SystemPanel.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Drives the exact view as its window does: operands go onto the workbench or into the exact box,
// a task is picked by its place in the task list, and the outcome is read back. A run that
// succeeds shows in the view's blocks, lines and source; one that is refused shows in the fake
// desktop's messages. Rig holds desktop, core and view together and is built anew for each case,
// so no state passes between them. Operands, and a 64-bit result to be compared, must be in place
// before the run.
int IndexOf(ExactTaskId t) {
  const auto tasks = ExactTasks();
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i].id == t) return static_cast<int>(i);
  }
  return -1;
}

// The desktop is declared before the core because members are built in that order and the core is
// constructed from it.
struct Rig {
  test::FakeDesktop desktop;
  Core core{desktop};
  ExactView view;

  // A as a person types it: every cell text as given.
  void TypeA(const std::vector<std::vector<const char*>>& texts, FrameId f = FrameId::A) {
    // The first row sets the width for all, so the list must not be empty and no row may be
    // shorter than the first; a longer row would lose its extra texts.
    const auto rows = static_cast<std::int32_t>(texts.size());
    const auto cols = static_cast<std::int32_t>(texts[0].size());
    PublishMatrix(core, f, Matrix(rows, cols));
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) {
        WriteTypedCell(core, f, i, j, texts[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  }
  void Run(ExactTaskId t) { lstExactTasks_Click(core, view, IndexOf(t)); }
  const ExactBlock& Block(std::size_t k = 0) { return view.blocks.at(k); }
  std::string LastMessage() { return desktop.messages.empty() ? "" : desktop.messages.back().text; }
};

TEST(ExactView, TypedDecimalsAreTheirExactValues) {
  Rig r;
  r.TypeA({{".1", ".2"}, {".3", "1E-3"}});
  r.Run(ExactTaskId::Determinant);
  ASSERT_EQ(r.view.blocks.size(), 1u);
  // 1/10 * 1/1000 - 2/10 * 3/10 = -599/10000
  EXPECT_EQ(ExactCellText(r.Block(), 1, 1), "-599/10000");
  EXPECT_EQ(r.view.lines.at(0), "det(A) = -599/10000");
  EXPECT_EQ(r.view.source, "A: the decimals its cells spell.");
  // The longest number is the denominator 10000 with 5 digits; the bound is made before the work
  // and may lie above it, as 7 does here.
  EXPECT_EQ(r.view.largestNumber, "Largest number: 5 digits (bound before the run: 7).");
  EXPECT_EQ(r.desktop.longTasks.back(), "Exact Determinant(A)");
}

TEST(ExactView, ResultEntriesUsedAsInputAreTheirDoublesExactValues) {
  Rig r;
  // A filled with a double that its narrow text does not spell, as ==>A leaves it.
  PublishMatrix(r.core, FrameId::A, Rows({{1.0 / 3.0, 2}, {0, 1}}));
  r.Run(ExactTaskId::Determinant);
  // The matrix is upper triangular, so its determinant is the first entry as the double holds it:
  // 6004799503160661/18014398509481984, not the fraction 1/3.
  EXPECT_EQ(r.view.lines.at(0), "det(A) = " + FractionText(ExactValue(1.0 / 3.0)));
  EXPECT_EQ(r.view.source,
            "A: the decimals its cells spell; 1 of its 4 entries are the exact values of their doubles "
            "(texts that do not spell them, as in a grid filled from a result).");
}

TEST(ExactView, MarksTheSixtyFourBitEntriesThatAreNotNearest) {
  Rig r;
  r.TypeA({{".1", ".2"}, {".3", ".4"}});
  // The 64-bit inverse has to be on the workbench before the exact run, which sets it beside its
  // own block.
  cmdTask_Click(r.core, Task::Inverse);
  ASSERT_TRUE(r.core.wb.exists(FrameId::Inverse));
  r.Run(ExactTaskId::Inverse);
  const ExactBlock& b = r.Block();
  // By hand: det = .04 - .06 = -1/50, so the inverse is -50 times the matrix with rows .4, -.2 and
  // -.3, .1.
  EXPECT_EQ(b.value, [] {
    RationalMatrix m(2, 2);
    m(1, 1) = -20;
    m(1, 2) = 10;
    m(2, 1) = 15;
    m(2, 2) = -5;
    return m;
  }());
  ASSERT_TRUE(b.hasCounterpart);
  EXPECT_EQ(b.counterpartName, "Inverse(A) on the workbench");
  const Matrix& inv = r.core.wb.slot(FrameId::Inverse).data;
  std::int64_t marked = 0;
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t j = 1; j <= 2; ++j) {
      // The expected mark is worked out here independently of the view, and the mark, the text and
      // the count must all agree with it. None of the four exact values is 0, so a marked entry's
      // text gives its distance in ulp.
      const bool exact = inv(i, j) == NearestDouble(b.value(i, j));
      EXPECT_EQ(MarkOf(b, i, j).has_value(), !exact);
      marked += exact ? 0 : 1;
      const std::string text = CounterpartCellText(b, i, j);
      EXPECT_EQ(text.find(" ulp)") != std::string::npos, !exact) << text;
    }
  }
  EXPECT_EQ(b.markedCount, marked);
  EXPECT_GT(marked, 0);  // the doubles of .1 ... .4 are not the decimals
  EXPECT_NE(std::find(r.view.lines.begin(), r.view.lines.end(),
                      IntegerText(marked) + " of the 64-bit entries beside it " + (marked == 1 ? "is" : "are") +
                          " not the nearest double of the exact value (marked)."),
            r.view.lines.end());
  // An entry that is the exact value is shown plainly.
  ExactBlock plain;
  plain.value = RationalMatrix(1, 1);
  plain.value(1, 1) = Rational(3, 2);
  Matrix one(1, 1);
  one(1, 1) = 1.5;
  plain.hasCounterpart = true;
  plain.counterpart = one;
  EXPECT_EQ(CounterpartCellText(plain, 1, 1), "1.5");
  one(1, 1) = std::nextafter(1.5, 2.0);
  plain.counterpart = one;
  EXPECT_EQ(CounterpartCellText(plain, 1, 1), "1.5000000000000002  (1 ulp)");
  // Against an exact 0 a distance in ulp says little, so the text reports "not 0" instead; the
  // value used is 2^-57.
  plain.value(1, 1) = 0;
  one(1, 1) = 6.938893903907228e-18;
  plain.counterpart = one;
  EXPECT_EQ(CounterpartCellText(plain, 1, 1), "6.938893903907228e-18  (not 0)");
  // Negative zero compares equal to 0, so the sign bit alone earns no mark.
  one(1, 1) = -0.0;
  plain.counterpart = one;
  EXPECT_FALSE(MarkOf(plain, 1, 1).has_value());
}

// Whatever exact work runs, the 64-bit side is untouched: every slot, flag, label,
// grid and log line is as it was, and the 64-bit tasks run again give the same bits.
TEST(ExactView, SixtyFourBitOutputsIdenticalBeforeAndAfter) {
  Rig r;
  r.TypeA({{"4", "-2", "1"}, {".5", "3", "2"}, {"1", "1", "7.25"}});
  r.TypeA({{"1", "2", "0"}, {"0", "1", "1"}, {"1", "0", ".1"}}, FrameId::B);
  const TaskId tasks[] = {Task::Sum,     Task::Difference, Task::Product,   Task::Determinant, Task::Trace,
                          Task::Inverse, Task::Adjoint,    Task::LUFactors, Task::QRFactors,   Task::Transpose,
                          Task::Definiteness};
  auto runAll = [&] {
    for (TaskId t : tasks) cmdTask_Click(r.core, t);
  };
  runAll();
  cmdCreateSystem_Click(r.core);
  // The cells make two equations in two unknowns with the right side in column 3: 2x + .5y = .5
  // and .5x + 2y = .5, so x = y = 1/5 and there is a solution to record.
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) WriteTypedCell(r.core, FrameId::System, i, j, i == j ? "2" : ".5");
  }
  cmdSolve_Click(r.core);
  ASSERT_TRUE(r.core.wb.exists(FrameId::Solution));

  auto state = [&] {
    std::vector<std::string> s;
    for (int f = 0; f < kFrameCount; ++f) {
      const Matrix& m = r.core.wb.slot(FrameAt(f)).data;
      // Raw bytes are compared instead of numbers, because == would take 0 and -0 as equal and a
      // NaN as different from itself.
      s.push_back(std::string(reinterpret_cast<const char*>(m.data()),
                              static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols()) * sizeof(double)));
      s.push_back(std::to_string(r.core.wb.exists(FrameAt(f))));
      if (const GridWindow* w = r.core.grids.Find(FrameAt(f))) {
        for (std::int32_t i = 0; i < w->grid.rows(); ++i) {
          for (std::int32_t j = 0; j < w->grid.cols(); ++j) s.emplace_back(w->grid.CellText(i, j));
        }
      }
    }
    for (const auto& [name, c] : r.core.main.all()) s.push_back(name + "=" + c.text + std::to_string(c.enabled));
    for (const std::string& line : r.core.results.lines) s.push_back(line);
    s.push_back(std::to_string(r.core.wb.rowExchanges));
    s.push_back(FormatLabelNumber(r.core.wb.determinant.value));
    return s;
  };
  const std::vector<std::string> before = state();
  const std::size_t messages = r.desktop.messages.size();
  for (const ExactTaskInfo& t : ExactTasks()) r.Run(t.id);
  EXPECT_EQ(r.desktop.messages.size(), messages) << r.LastMessage();
  EXPECT_EQ(state(), before);
  runAll();
  cmdSolve_Click(r.core);
  // The log lines are part of the snapshot, so running the tasks again must leave the same lines
  // and not add to them.
  EXPECT_EQ(state(), before);
}

TEST(ExactView, TheThreeKindsOfSystemFromThePanel) {
  struct Case {
    std::vector<std::vector<const char*>> system;
    std::vector<std::string> lines;
    std::vector<std::string> blocks;
  };
  // The first has x = 7/4 and y = 5/4. In the second, row 2 less twice row 1 reads 0 = 1. In the
  // third, row 2 is twice row 1, leaving two equations for three unknowns: x3 = 0 gives the point
  // (2, 1, 0), and raising x3 moves it along (3, -1, 1).
  const Case cases[] = {
      {{{"1", "1", "3"}, {"1", "-1", ".5"}}, {"One solution (rank 2)."}, {"Solution"}},
      {{{"1", "1", "1"}, {"2", "2", "3"}},
       {"The system is inconsistent: it has no solution (rank 1 of the coefficients, 2 of the augmented "
        "matrix)."},
       {}},
      {{{"1", "2", "-1", "4"}, {"2", "4", "-2", "8"}, {"0", "1", "1", "1"}},
       {"Infinitely many solutions (rank 2 of 3 unknowns).",
        "Every solution: x = p + t1 n1, with t1 free (the free unknowns x3)."},
       {"Particular solution p", "Null space basis n1 ..."}},
  };
  for (const Case& c : cases) {
    Rig r;
    r.TypeA(c.system, FrameId::System);
    r.Run(ExactTaskId::System);
    EXPECT_EQ(r.view.lines, c.lines);
    std::vector<std::string> names;
    for (const ExactBlock& b : r.view.blocks) names.push_back(b.name);
    EXPECT_EQ(names, c.blocks);
    EXPECT_EQ(r.view.source, "The system: the decimals its cells spell.");
  }
}

TEST(ExactView, RefusalsAndTheirMessages) {
  struct Case {
    ExactTaskId task;
    bool createA, createB, squareA;
    const char* message;
  };
  // Each row breaks what its task needs, by a missing operand or a wrong shape. The last shows
  // that A and B do not stand in for a system.
  const Case cases[] = {
      {ExactTaskId::Determinant, false, false, true, "Please create matrix A"},
      {ExactTaskId::Sum, false, false, true, "Please create matrices A and B"},
      {ExactTaskId::Product, true, false, true, "Please create matrix B"},
      {ExactTaskId::Inverse, true, false, false, "Matrix A is not square."},
      {ExactTaskId::Sum, true, true, false, "Incorrect Dimensionality. Matrices cannot be added or subtracted."},
      {ExactTaskId::System, true, true, true, "Please create a system of equations."},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.createA) PublishMatrix(r.core, FrameId::A, c.squareA ? Matrix(2, 2) : Matrix(2, 3));
    if (c.createB) PublishMatrix(r.core, FrameId::B, Matrix(2, 2));
    r.Run(c.task);
    EXPECT_EQ(r.LastMessage(), c.message);
    // A refusal comes before any work: no task is recorded in the view and no long task is begun.
    EXPECT_FALSE(r.view.task.has_value());
    EXPECT_TRUE(r.desktop.longTasks.empty());
  }
}

TEST(ExactView, WorkThatWouldNotFitIsRefusedBeforeItStarts) {
  Rig r;
  PublishMatrix(r.core, FrameId::A, Rows({{1, 2}, {3, 4}}));
  r.Run(ExactTaskId::Determinant);
  const std::uint64_t revision = r.view.revision;
  // Enough for reading the four entries, not for the inverse's work.
  r.view.memoryLimitBytes = 300;
  r.Run(ExactTaskId::Inverse);
  const std::string message = r.LastMessage();
  // rfind with position 0 matches only at the start of the message; the amount of memory that
  // follows is left open, so the test does not depend on the exact estimate.
  EXPECT_EQ(message.rfind("Exact Inverse(A) would hold numbers of up to about 2 digits and need about ", 0), 0u)
      << message;
  EXPECT_NE(message.find(", more than the 1 kB exact work may use. Nothing was computed."), std::string::npos)
      << message;
  EXPECT_EQ(r.desktop.longTasks.size(), 1u);
  EXPECT_EQ(r.view.task, ExactTaskId::Determinant);
  EXPECT_EQ(r.view.revision, revision);
}

TEST(ExactView, CancelLeavesTheViewAsItWas) {
  Rig r;
  PublishMatrix(r.core, FrameId::A, Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}));
  r.Run(ExactTaskId::Determinant);
  // Set after the determinant has run, so that the cancel strikes the inverse and there is an
  // earlier result to keep.
  r.desktop.cancelAtReport = 1;
  r.Run(ExactTaskId::Inverse);
  EXPECT_EQ(r.view.task, ExactTaskId::Determinant);
  EXPECT_EQ(r.view.lines.at(0), "det(A) = -3");
  EXPECT_EQ(r.desktop.messages.size(), 0u);
}

TEST(ExactView, TheExactBoxTakesFractions) {
  Rig r;
  txtExactA_Change(r.view, "1/2 1/3\n1/3 1/4");
  r.Run(ExactTaskId::Inverse);
  ASSERT_EQ(r.view.blocks.size(), 1u);
  // det = 1/8 - 1/9 = 1/72, so the inverse is 72 times the matrix with rows 1/4, -1/3 and -1/3,
  // 1/2.
  EXPECT_EQ(MatrixText(r.Block().value), "18\t-24\n-24\t36\n");
  EXPECT_FALSE(r.Block().hasCounterpart);  // the workbench's inverse is of another A
  EXPECT_EQ(r.view.source, "A: typed into the exact box, as fractions.");
  EXPECT_FALSE(ExactResultOutdated(r.core, r.view));
  txtExactA_Change(r.view, "1/2 1/3\n1/3 1/5");
  EXPECT_TRUE(ExactResultOutdated(r.core, r.view));
  txtExactA_Change(r.view, "1/2 x\n1 2");
  r.Run(ExactTaskId::Determinant);
  EXPECT_EQ(r.LastMessage(), "The exact box for A: Row 1: \"x\" is not a number or fraction.");
  // The unreadable box stops the run, so the earlier inverse is still what the view holds.
  EXPECT_EQ(r.view.task, ExactTaskId::Inverse);
}

TEST(ExactView, OutdatedOnceAnOperandChanges) {
  Rig r;
  r.TypeA({{"1", "2"}, {"3", "4"}});
  r.Run(ExactTaskId::Adjoint);
  EXPECT_FALSE(ExactResultOutdated(r.core, r.view));
  PublishMatrix(r.core, FrameId::B, Matrix(2, 2));  // B is no operand of the adjoint
  EXPECT_FALSE(ExactResultOutdated(r.core, r.view));
  // The same entry typed again, or another display width, changes nothing.
  WriteTypedCell(r.core, FrameId::A, 1, 1, "1");
  r.core.grids.Get(FrameId::A).grid.SetColumnWidth(1, 3000);
  EXPECT_FALSE(ExactResultOutdated(r.core, r.view));
  WriteTypedCell(r.core, FrameId::A, 1, 1, "5");
  EXPECT_TRUE(ExactResultOutdated(r.core, r.view));
}

TEST(ExactView, PartsCopyAsTextAndLatex) {
  Rig r;
  // The 0 in the first place forces a row exchange: L is the identity and U has rows 2, 3/2 and 0,
  // 1.
  r.TypeA({{"0", "1"}, {"2", "1.5"}});
  r.Run(ExactTaskId::LUFactors);
  std::vector<std::string> names;
  for (const ExactBlock& b : r.view.blocks) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"L", "U", "Permutation matrix"}));
  cboExactPart_Click(r.view, 1);
  cmdCopyExactText_Click(r.core, r.view);
  EXPECT_EQ(r.desktop.clipboard, "2\t3/2\n0\t1\n");
  cboExactPart_Click(r.view, 0);
  // Both option buttons are set so that just one of the pair is checked. Without pivoting, the 0
  // in the corner would have to be the divisor.
  r.core.main[ctl::OptPivot(0)].checked = false;
  r.core.main[ctl::OptPivot(1)].checked = true;
  r.Run(ExactTaskId::LUFactors);
  EXPECT_EQ(r.view.lines.at(1), "CAN'T FACTOR WITHOUT PIVOTING.");
  r.TypeA({{"1", "0.5"}, {"1/4", "2"}});  // "1/4" in a grid reads as 1
  r.Run(ExactTaskId::Inverse);
  cmdCopyExactLatex_Click(r.core, r.view);
  // A has rows 1, 1/2 and 1, 2 and determinant 3/2, so the inverse is 2/3 times the matrix with
  // rows 2, -1/2 and -1, 1. A minus sign goes before the fraction, not into its numerator.
  EXPECT_EQ(r.desktop.clipboard,
            "\\begin{bmatrix}\n\\frac{4}{3} & -\\frac{1}{3} \\\\\n-\\frac{2}{3} & \\frac{2}{3}\n\\end{bmatrix}\n");
}

TEST(ExactView, RankAndCharacteristicPolynomialLines) {
  Rig r;
  // The matrix is triangular, so its diagonal gives the eigenvalues: (x - 2)^2 (x + 1/2) = x^3 -
  // 7/2 x^2 + 2x + 2.
  r.TypeA({{"2", "1", "0"}, {"0", "2", "0"}, {"0", "0", "-.5"}});
  r.Run(ExactTaskId::Characteristic);
  EXPECT_EQ(r.view.lines, (std::vector<std::string>{"det(xI - A) = x^3 - 7/2 x^2 + 2 x + 2",
                                                    "Rational eigenvalues: -1/2, 2 (multiplicity 2)."}));
  // Row 2 is twice row 1, which leaves x1 = -2 x2 - 3 x3; setting each free unknown to 1 in turn
  // gives the basis columns (-2, 1, 0) and (-3, 0, 1).
  r.TypeA({{"1", "2", "3"}, {"2", "4", "6"}});
  r.Run(ExactTaskId::RowEchelon);
  EXPECT_EQ(r.view.lines, (std::vector<std::string>{"Rank: 1 of 3 columns.", "Pivot columns: 1.",
                                                    "Null space of dimension 2: A N = 0 for the basis N."}));
  EXPECT_EQ(MatrixText(r.view.blocks.at(1).value), "-2\t-3\n1\t0\n0\t1\n");
  // Coefficients run from the constant term up; zero terms are left out and a factor of 1 is not
  // written.
  EXPECT_EQ(PolynomialText({Rational(0), Rational(-1), Rational(0), Rational(1)}), "x^3 - x");
  EXPECT_EQ(PolynomialText({Rational(0)}), "0");
}

}  // namespace
}  // namespace mxb
