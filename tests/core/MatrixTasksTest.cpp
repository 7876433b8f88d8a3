// The matrix tasks as the task buttons run them: what reaches the slots, the labels,
// the frames and the grid windows, and what a failure leaves in place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// A workbench whose A (and B) are as a person leaves them after typing them in.
struct Rig {
  // Has to stand before core, which is constructed from it.
  test::FakeDesktop desktop;
  Core core{desktop};

  // Without b, the B slot is left unpublished, which suits the tasks that read A alone.
  Rig(const Matrix& a, const std::optional<Matrix>& b = std::nullopt) {
    PublishMatrix(core, FrameId::A, a);
    if (b) PublishMatrix(core, FrameId::B, *b);
  }
  Control& c(ControlId id) { return core.main[id]; }
  // Gives null when the frame has no window, which the tests use to show that a result never
  // arrived or was cleared.
  const GridWindow* Window(FrameId f) const { return core.grids.Find(f); }
  // Row 0 and column 0 of a grid hold the headers, so r and col count from 1 and match the indexes
  // of the matrix.
  std::string Cell(FrameId f, std::int32_t r, std::int32_t col) {
    return std::string(core.grids.Get(f).grid.CellText(r, col));
  }
};

// b is empty for the tasks with one operand. The counts are kept as text because they are compared
// with the labels as shown.
struct ResultCase {
  const char* name;
  TaskId task;
  FrameId frame;
  Matrix a;
  std::optional<Matrix> b;
  Matrix expected;
  const char* rows;  // the frame's count displays
  const char* cols;
};

TEST(MatrixTasks, EachResultArrivesWithItsCountsFrameWindowAndGrid) {
  // The numbers are chosen to come out exactly, since matrices are compared without tolerance. The
  // product rows give 1+2+3=6 and 4+5+6=15. The matrix {0,1},{1,0} is its own inverse and has
  // determinant -1, so its adjoint is the inverse times -1. A 1 by 1 matrix has the adjoint 1
  // whatever its entry, even 0, because its only minor is empty.
  const ResultCase cases[] = {
      {"sum 1 by 1", Task::Sum, FrameId::Sum, Rows({{1.5}}), Rows({{2}}), Rows({{3.5}}), "1", "1"},
      {"difference", Task::Difference, FrameId::Difference, Rows({{1, 2, 3}}), Rows({{3, 2, 1}}),
       Rows({{-2, 0, 2}}), "1", "3"},
      {"product 2 by 3 times 3 by 1", Task::Product, FrameId::Product, Rows({{1, 2, 3}, {4, 5, 6}}),
       Rows({{1}, {1}, {1}}), Rows({{6}, {15}}), "2", "1"},
      {"transpose 2 by 3", Task::Transpose, FrameId::Transpose, Rows({{1, 2, 3}, {4, 5, 6}}),
       std::nullopt, Rows({{1, 4}, {2, 5}, {3, 6}}), "3", "2"},
      {"inverse", Task::Inverse, FrameId::Inverse, Rows({{2, 0}, {0, -4}}), std::nullopt,
       Rows({{0.5, 0}, {0, -0.25}}), "2", "2"},
      {"adjoint by cofactors", Task::Adjoint, FrameId::Adjoint, Rows({{1, 2}, {3, 4}}),
       std::nullopt, Rows({{4, -2}, {-3, 1}}), "2", "2"},
      {"adjoint by inverse", Task::AdjointByInverse, FrameId::Adjoint, Rows({{0, 1}, {1, 0}}),
       std::nullopt, Rows({{0, -1}, {-1, 0}}), "2", "2"},
      {"adjoint of a singular matrix", Task::Adjoint, FrameId::Adjoint, Rows({{0}}), std::nullopt,
       Rows({{1}}), "1", "1"},
  };
  for (const ResultCase& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r(k.a, k.b);

    cmdTask_Click(r.core, k.task);

    EXPECT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
    EXPECT_EQ(r.core.wb.slot(k.frame).data, k.expected);
    EXPECT_TRUE(r.core.wb.exists(k.frame));
    EXPECT_EQ(r.c(Info(k.frame).rowsDisplay).text, k.rows);
    EXPECT_EQ(r.c(Info(k.frame).colsDisplay).text, k.cols);
    EXPECT_TRUE(r.c(ctl::fraFrame(Index(k.frame))).visible);
    ASSERT_NE(r.Window(k.frame), nullptr);
    EXPECT_TRUE(r.Window(k.frame)->window.visible);
    const std::int32_t m = k.expected.rows();
    const std::int32_t n = k.expected.cols();
    // The first and last entries stand for the whole grid: for the 3 by 2 transpose these are
    // (1,1) and (3,2). A grid of the wrong shape or in the wrong order would most likely miss the
    // second one.
    EXPECT_EQ(r.Cell(k.frame, 1, 1), NarrowText(k.expected(1, 1)));
    EXPECT_EQ(r.Cell(k.frame, m, n), NarrowText(k.expected(m, n)));
    EXPECT_EQ(r.core.wb.A(), k.a) << "A stays as it was";
    // The count runs from the start of the rig, so publishing A and B must not have raised the
    // main window either.
    EXPECT_EQ(r.desktop.raises, 1) << "the main window comes to the front";
  }
}

TEST(MatrixTasks, ARerunReplacesTheResultWhole) {
  Rig r(Rows({{1, 2}, {3, 4}}), Rows({{1, 1}, {1, 1}}));
  cmdTask_Click(r.core, Task::Sum);
  // The second operands are smaller than the first, so anything left over from the 2 by 2 sum
  // would show. The new sum is 5 + -5 = 0.
  PublishMatrix(r.core, FrameId::A, Rows({{5}}));
  PublishMatrix(r.core, FrameId::B, Rows({{-5}}));
  cmdTask_Click(r.core, Task::Sum);
  EXPECT_EQ(r.core.wb.slot(FrameId::Sum).data, Rows({{0}}));
  EXPECT_EQ(r.c(ctl::lblRowsSum).text, "1");
  // One entry plus the header row and header column makes a grid of 2 by 2.
  EXPECT_EQ(r.core.grids.Get(FrameId::Sum).grid.rows(), 2);
  EXPECT_EQ(r.core.grids.Get(FrameId::Sum).grid.cols(), 2);
}

// The fault message names the task by its button's caption.
std::string Fault(const char* caption, const char* fault) {
  // fault is inserted as it stands, so a caller with two faults passes the joined phrase, such as
  // "overflow and an invalid operation".
  return std::string(caption) + " could not be computed: the arithmetic met " + fault +
         ". The previous result is kept.";
}

// good gives the earlier result and bad makes the second run fail. A matrix that cannot be
// inverted is reported without an icon, an arithmetic fault with the critical one.
struct FailureCase {
  const char* name;
  TaskId task;
  FrameId frame;
  Matrix good, bad;  // A, and B too unless badB says otherwise
  std::string message;
  MessageIcon icon;
  // Needed by the difference: with the same matrix on both sides every entry would be x - x = 0
  // and nothing would overflow. The default lets the other cases leave it out.
  std::optional<Matrix> badB = std::nullopt;
};

TEST(MatrixTasks, AFailedRunLeavesTheEarlierResultItsFrameAndWindow) {
  const std::string kNotInvertible = "MATRIX IS NOT INVERTIBLE.";
  // The largest double is about 1.8e308, so doubling an entry overflows. Multiplied by itself,
  // entry (1,1) is 1e308*1e308 + 1e308*-1e308, infinity minus infinity, which is why the product
  // reports an invalid operation besides the overflow.
  const Matrix big = Rows({{1e308, 1e308}, {-1e308, 1e308}});
  const FailureCase cases[] = {
      {"singular inverse", Task::Inverse, FrameId::Inverse, Rows({{2}}), Rows({{0}}),
       kNotInvertible, MessageIcon::None},
      {"dependent rows", Task::Inverse, FrameId::Inverse, Rows({{2}}), Rows({{1, 2}, {2, 4}}),
       kNotInvertible, MessageIcon::None},
      {"singular adjoint by inverse", Task::AdjointByInverse, FrameId::Adjoint, Rows({{2}}),
       Rows({{1, 2}, {2, 4}}), kNotInvertible, MessageIcon::None},
      {"sum overflows", Task::Sum, FrameId::Sum, Rows({{2}}), big, Fault("A + B", "overflow"),
       MessageIcon::Critical},
      {"difference overflows", Task::Difference, FrameId::Difference, Rows({{2}}),
       Rows({{1e308, 1}}), Fault("A - B", "overflow"), MessageIcon::Critical, Rows({{-1e308, 1}})},
      {"product overflows", Task::Product, FrameId::Product, Rows({{2}}), big,
       Fault("A * B", "overflow and an invalid operation"), MessageIcon::Critical},
      {"inverse overflows", Task::Inverse, FrameId::Inverse, Rows({{2}}), big,
       Fault("Inverse(A)", "overflow and an invalid operation"), MessageIcon::Critical},
      {"adjoint by cofactors overflows", Task::Adjoint, FrameId::Adjoint, Rows({{2}}),
       Rows({{1e308, 1, 0}, {1, 1e308, 0}, {0, 0, 1e308}}), Fault("Adjoint(A)", "overflow"),
       MessageIcon::Critical},
      {"adjoint by inverse overflows", Task::AdjointByInverse, FrameId::Adjoint, Rows({{2}}), big,
       Fault("Adjoint(A) (by inverse)", "overflow and an invalid operation"),
       MessageIcon::Critical},
  };
  for (const FailureCase& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r(k.good, k.good);
    cmdTask_Click(r.core, k.task);
    // The first run has to succeed, or there would be no earlier result whose survival can be
    // tested.
    ASSERT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
    const Matrix before = r.core.wb.slot(k.frame).data;
    // These baselines are taken before the bad operands are published, so neither publishing them
    // nor the failed run may touch the result's slot, window or cell.
    const std::uint64_t shown = r.Window(k.frame)->window.showCount;
    const std::string cell = r.Cell(k.frame, 1, 1);

    PublishMatrix(r.core, FrameId::A, k.bad);
    PublishMatrix(r.core, FrameId::B, k.badB ? *k.badB : k.bad);
    cmdTask_Click(r.core, k.task);

    // An ASSERT, because the next line reads the first element. It also rules out a second message
    // about the same failure.
    ASSERT_EQ(r.desktop.messages.size(), 1u);
    const MessageRequest& m = r.desktop.messages[0];
    EXPECT_EQ(m.text, k.message);
    EXPECT_EQ(m.icon, k.icon);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    EXPECT_EQ(m.caption, "Matrivo");
    EXPECT_EQ(r.core.wb.slot(k.frame).data, before);
    EXPECT_TRUE(r.core.wb.exists(k.frame));
    // The good matrix is 1 by 1 and the bad ones have other shapes, so a count written before the
    // failure was noticed would show here in most cases.
    EXPECT_EQ(r.c(Info(k.frame).rowsDisplay).text, "1");
    EXPECT_EQ(r.Window(k.frame)->window.showCount, shown) << "the window is not shown again";
    EXPECT_EQ(r.Cell(k.frame, 1, 1), cell);
  }
}

// The long tasks report their steps; the person may cancel at any of them and the
// slot keeps what it had, without a word.
TEST(MatrixTasks, ACancelledTaskKeepsTheEarlierResultAndSaysNothing) {
  struct Case {
    const char* name;
    TaskId task;
    FrameId frame;
    std::size_t reports;  // of a 3 by 3: one per step or minor; the product reports
                          // per block of 256 columns, so once
  };
  const Case cases[] = {
      {"product", Task::Product, FrameId::Product, 1},
      {"inverse", Task::Inverse, FrameId::Inverse, 3},
      {"adjoint by cofactors", Task::Adjoint, FrameId::Adjoint, 9},
      {"adjoint by inverse", Task::AdjointByInverse, FrameId::Adjoint, 3},
  };
  const Matrix first = Rows({{2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
  // Its determinant is 1*(4*5-1*1) - 2*(3*5-1*0) = 19 - 30 = -11, so the inverse exists and the
  // final run below can succeed with a result that differs from the first.
  const Matrix second = Rows({{1, 2, 0}, {3, 4, 1}, {0, 1, 5}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r(first, first);
    cmdTask_Click(r.core, k.task);
    // The whole count comes from the task, so publishing the operands must report no progress.
    ASSERT_EQ(r.desktop.progress.size(), k.reports);
    // The last report is exactly 1.0, that is, it comes when the work is done.
    EXPECT_EQ(r.desktop.progress.back(), 1.0);
    EXPECT_EQ(r.desktop.longTasks.back(), TaskCaption(k.task));
    const Matrix before = r.core.wb.slot(k.frame).data;

    PublishMatrix(r.core, FrameId::A, second);
    // Reports are counted from 1, and the last one is included: a cancel at 1.0, when the numbers
    // are already computed, must still keep the old result.
    for (std::size_t at = 1; at <= k.reports; ++at) {
      // The fake desktop gathers reports across runs, so the list is emptied before each one;
      // otherwise its size could not be compared with at.
      r.desktop.progress.clear();
      r.desktop.cancelAtReport = at;
      cmdTask_Click(r.core, k.task);
      EXPECT_EQ(r.desktop.progress.size(), at) << "the work stops where it was cancelled";
      EXPECT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
      EXPECT_EQ(r.core.wb.slot(k.frame).data, before);
    }
    // With the cancel lifted the same click changes the slot. This shows that the equal results
    // above came from cancelling and not from operands that give the same answer.
    r.desktop.cancelAtReport.reset();
    cmdTask_Click(r.core, k.task);
    EXPECT_NE(r.core.wb.slot(k.frame).data, before);
  }
}

TEST(MatrixTasks, AFailureWithoutAnEarlierResultLeavesTheSlotAbsent) {
  Rig r(Rows({{0, 0}, {0, 0}}));
  cmdTask_Click(r.core, Task::Inverse);
  EXPECT_EQ(r.desktop.lastText(), "MATRIX IS NOT INVERTIBLE.");
  // With nothing to keep, the failure must look as if the task had never run: no slot, a hidden
  // frame, no window and an empty count label.
  EXPECT_FALSE(r.core.wb.exists(FrameId::Inverse));
  EXPECT_FALSE(r.c(ctl::fraFrame(9)).visible);
  EXPECT_EQ(r.Window(FrameId::Inverse), nullptr);
  EXPECT_EQ(r.c(ctl::lblRowsInverse).text, "");
}

TEST(MatrixTasks, BothAdjointsShareOneSlotAndTheLastOneOwnsIt) {
  Rig r(Rows({{1, 2}, {3, 4}}));
  cmdTask_Click(r.core, Task::AdjointByInverse);
  // Its determinant is 1*4 - 2*2 = 0. Cofactors need no division and still give {4,-2},{-2,1},
  // while the way through the inverse must fail and leave that result in the shared slot.
  PublishMatrix(r.core, FrameId::A, Rows({{1, 2}, {2, 4}}));
  cmdTask_Click(r.core, Task::Adjoint);
  EXPECT_EQ(r.core.wb.slot(FrameId::Adjoint).data, Rows({{4, -2}, {-2, 1}}));
  cmdTask_Click(r.core, Task::AdjointByInverse);
  EXPECT_EQ(r.desktop.lastText(), "MATRIX IS NOT INVERTIBLE.");
  EXPECT_EQ(r.core.wb.slot(FrameId::Adjoint).data, Rows({{4, -2}, {-2, 1}}));
}

TEST(MatrixTasks, TraceAndSymmetryGoToTheirLabels) {
  struct Case {
    const char* name;
    TaskId task;
    Matrix a;
    ControlId label;
    const char* text;
  };
  // A number that is not negative has a space where the sign would be, so the trace of the
  // identity is " 2" but -1 + -2.5 is "-3.5". Symmetry is compared exactly: a difference of 1E-10
  // is enough for "No".
  const Case cases[] = {
      {"tiny trace", Task::Trace, Rows({{0.000000125}}), ctl::lblTraceOfA, " 1.25E-07"},
      {"identity's trace", Task::Trace, Rows({{1, 0}, {0, 1}}), ctl::lblTraceOfA, " 2"},
      {"negative trace", Task::Trace, Rows({{-1, 5}, {5, -2.5}}), ctl::lblTraceOfA, "-3.5"},
      {"1 by 1 is symmetric", Task::Symmetry, Rows({{3}}), ctl::lblSymmetry, "Yes"},
      {"off by 1E-10", Task::Symmetry, Rows({{1, 2}, {2.0000000001, 1}}), ctl::lblSymmetry, "No"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r(k.a);
    cmdTask_Click(r.core, k.task);
    EXPECT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
    EXPECT_EQ(r.c(k.label).text, k.text);
    if (k.task == Task::Trace) {
      EXPECT_TRUE(r.core.wb.trace.exists);
    } else {
      EXPECT_TRUE(r.core.wb.symmetry.exists);
      EXPECT_EQ(r.core.wb.symmetry.text, k.text);
      // k.text is wrapped in a std::string so that the characters are compared and not two
      // pointers.
      EXPECT_EQ(r.core.wb.symmetric, std::string(k.text) == "Yes");
    }
  }
}

TEST(MatrixTasks, AnOverflowingTraceKeepsTheEarlierOne) {
  Rig r(Rows({{1, 0}, {0, 2}}));
  cmdTask_Click(r.core, Task::Trace);
  // 1 + 2 gave the earlier trace of 3; 1e308 + 1e308 lies beyond the double range. The label and
  // the stored value must both stay at 3, so that they keep agreeing.
  PublishMatrix(r.core, FrameId::A, Rows({{1e308, 0}, {0, 1e308}}));
  cmdTask_Click(r.core, Task::Trace);
  EXPECT_EQ(r.desktop.lastText(), Fault("Trace(A)", "overflow"));
  EXPECT_EQ(r.c(ctl::lblTraceOfA).text, " 3");
  EXPECT_EQ(r.core.wb.trace.value, 3.0);
}

TEST(MatrixTasks, ScalarOperationsChangeAInPlaceAndNothingElse) {
  struct Case {
    const char* name;
    TaskId task;
    const char* text;
    Matrix a, expected;
    // The number the workbench must remember afterwards, in scalarFactor or scalarShift depending
    // on the task.
    double setting;
  };
  // Text that begins with no number counts as 0: "abc" turns every entry into 0, and an empty
  // shift leaves A as it is. A shift reaches the diagonal only, as far as the shorter side goes:
  // in the 2 by 3 case 1 and 5 become 2 and 6, and in the 3 by 2 case the third row stays 5, 6.
  const Case cases[] = {
      {"times 2", Task::MultiplyByScalar, "2", Rows({{1, -2, 3}, {0.5, 0, 4}}),
       Rows({{2, -4, 6}, {1, 0, 8}}), 2},
      {"times abc", Task::MultiplyByScalar, "abc", Rows({{1, -2, 3}, {0.5, 0, 4}}),
       Rows({{0, 0, 0}, {0, 0, 0}}), 0},
      {"times 1.5e2", Task::MultiplyByScalar, "1.5e2", Rows({{1, -2, 3}, {0.5, 0, 4}}),
       Rows({{150, -300, 450}, {75, 0, 600}}), 150},
      {"shift a wide matrix", Task::ShiftByScalar, "1", Rows({{1, 2, 3}, {4, 5, 6}}),
       Rows({{2, 2, 3}, {4, 6, 6}}), 1},
      {"shift a tall matrix", Task::ShiftByScalar, "1", Rows({{1, 2}, {3, 4}, {5, 6}}),
       Rows({{2, 2}, {3, 5}, {5, 6}}), 1},
      {"shift by nothing", Task::ShiftByScalar, "", Rows({{1, 2}, {3, 4}}), Rows({{1, 2}, {3, 4}}),
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // B gets the same matrix so that the sum can be formed and so that a change to B would be
    // noticed.
    Rig r(k.a, k.a);
    cmdTask_Click(r.core, Task::Sum);
    const Matrix sum = r.core.wb.slot(FrameId::Sum).data;
    r.core.grids.Get(FrameId::A).window.Hide();  // the person closed A's window
    const std::uint64_t shown = r.Window(FrameId::A)->window.showCount;
    // The task reads its scalar from the text box when it is clicked, so the text has to be in
    // place first.
    r.c(k.task == Task::MultiplyByScalar ? ctl::txtScalar : ctl::txtShift).text = k.text;

    cmdTask_Click(r.core, k.task);

    EXPECT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
    EXPECT_EQ(r.core.wb.A(), k.expected);
    EXPECT_EQ(r.Cell(FrameId::A, 1, 1), NarrowText(k.expected(1, 1)));
    // The grid must follow A even while its window is hidden. Every case has at least two rows and
    // two columns, so this cell exists.
    EXPECT_EQ(r.Cell(FrameId::A, 2, 2), NarrowText(k.expected(2, 2)));
    EXPECT_FALSE(r.Window(FrameId::A)->window.visible) << "A's window is not shown";
    EXPECT_EQ(r.Window(FrameId::A)->window.showCount, shown);
    EXPECT_EQ(r.core.wb.slot(FrameId::Sum).data, sum) << "the earlier sum keeps its values";
    EXPECT_EQ(r.core.wb.B(), k.a);
    EXPECT_EQ(k.task == Task::MultiplyByScalar ? r.core.wb.scalarFactor : r.core.wb.scalarShift,
              k.setting);
  }
}

TEST(MatrixTasks, ScalarOperationsThatOverflowLeaveA) {
  struct Case {
    const char* name;
    TaskId task;
    const char* text;
    Matrix a;
  };
  // Two cases overflow in the arithmetic, 2*1e308 and 1.7e308 + 1e308; in the other two the typed
  // number itself is no finite double. In the first case the entry 1 could be doubled without
  // trouble, so A would differ if it were changed entry by entry before the overflow was found.
  const Case cases[] = {
      {"entries near 1E+308 doubled", Task::MultiplyByScalar, "2", Rows({{1, 1e308}})},
      {"a factor beyond the range", Task::MultiplyByScalar, "1e400", Rows({{1, 0}})},
      {"a shift onto 1E+308", Task::ShiftByScalar, "1e308", Rows({{1.7e308, 0}})},
      {"a shift beyond the range", Task::ShiftByScalar, "-1e999", Rows({{1, 0}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r(k.a);
    r.c(k.task == Task::MultiplyByScalar ? ctl::txtScalar : ctl::txtShift).text = k.text;
    const std::string cell = r.Cell(FrameId::A, 1, 1);
    cmdTask_Click(r.core, k.task);
    // Fault takes a C string, so this relies on the caption's characters ending in a null.
    EXPECT_EQ(r.desktop.lastText(), Fault(TaskCaption(k.task).data(), "overflow"));
    EXPECT_EQ(r.core.wb.A(), k.a);
    EXPECT_EQ(r.Cell(FrameId::A, 1, 1), cell);
    // Both settings are still at their start value: a scalar that could not be applied is not
    // remembered.
    EXPECT_EQ(r.core.wb.scalarFactor, 0.0);
    EXPECT_EQ(r.core.wb.scalarShift, 0.0);
  }
}

TEST(MatrixTasks, ResetAClearsTheNewResults) {
  // A has determinant 1*4 - 2*3 = -2, so the inverse and the adjoint succeed and all the tasks
  // below leave something to clear.
  Rig r(Rows({{1, 2}, {3, 4}}), Rows({{1, 0}, {0, 1}}));
  for (TaskId t : {Task::Sum, Task::Difference, Task::Product, Task::Trace, Task::Inverse,
                   Task::Adjoint, Task::Transpose, Task::Symmetry}) {
    cmdTask_Click(r.core, t);
  }
  ASSERT_TRUE(r.desktop.messages.empty()) << r.desktop.lastText();
  // The answer is queued before the click because the reset asks its question while the handler
  // runs.
  r.desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(r.core);
  for (FrameId f : {FrameId::Sum, FrameId::Difference, FrameId::Product, FrameId::Inverse,
                    FrameId::Adjoint, FrameId::Transpose}) {
    EXPECT_FALSE(r.core.wb.exists(f)) << Info(f).frameCaption;
    // The window must be gone, not merely hidden: Find would still return a hidden one.
    EXPECT_EQ(r.Window(f), nullptr) << Info(f).frameCaption;
  }
  EXPECT_EQ(r.c(ctl::lblTraceOfA).text, "");
  EXPECT_EQ(r.c(ctl::lblSymmetry).text, "");
}

}  // namespace
}  // namespace mxb
