/*
 * These tests fix what cmdTask_Click does around every task: it records the task, enables
 * printing, makes the grids of A and B, hides their cell editors and checks the operands. The
 * checks ask first whether the needed matrices exist and then whether their sizes fit. The first
 * failed check shows one message and the task does not start. The last test covers the button
 * texts taken from the task table.
 */
#include "core/Dispatch.h"

#include <gtest/gtest.h>

#include "support/FakeDesktop.h"

namespace mxb {
namespace {

// A workbench with A and B of the given sizes (0 rows: absent). They hold 1 on the
// diagonal and 0 elsewhere, so every task that passes its checks also computes.
struct DispatchFixture {
  test::FakeDesktop desktop;
  Core core{desktop};

  // Zero rows return before anything is touched, so the frame counts as absent. For a rectangular
  // matrix the loop stops at the shorter side: 2 by 3 gets ones at (1,1) and (2,2).
  void Give(FrameId f, int rows, int cols) {
    if (rows == 0) return;
    Matrix m(rows, cols);
    for (int i = 1; i <= rows && i <= cols; ++i) m(i, i) = 1;
    core.wb.slot(f).data = std::move(m);
    core.wb.setExists(f, true);
  }
};

struct DispatchCase {
  // The task is given by its number, which is also the index of its button.
  TaskId task;
  int aRows, aCols, bRows, bCols;  // 0 rows: the matrix is absent
  const char* message;             // nullptr: the task runs
  MessageIcon icon = MessageIcon::Critical;
};

TEST(Dispatch, ChecksOperandsInItsFixedOrder) {
  // Tasks 0 and 1 need equal sizes, so 2 by 3 with 3 by 2 is refused although the entry counts
  // agree. Task 2 needs A's columns to match B's rows: 2 by 3 with 3 by 4 runs, 2 by 3 with 2 by 3
  // does not. Tasks 12 and 18 run with no matrix at all, and with A missing, task 3 asks for it
  // before squareness matters.
  const DispatchCase cases[] = {
      {0, 0, 0, 0, 0, "Please create matrices A and B"},
      {1, 0, 0, 2, 2, "Please create matrix A"},
      {2, 2, 2, 0, 0, "Please create matrix B"},
      {0, 2, 3, 3, 2, "Incorrect Dimensionality. Matrices cannot be added or subtracted."},
      {1, 2, 3, 2, 2, "Incorrect Dimensionality. Matrices cannot be added or subtracted."},
      {0, 2, 3, 2, 3, nullptr},
      {2, 2, 3, 3, 4, nullptr},
      {2, 2, 3, 2, 3, "Incorrect Dimensionality. Matrices cannot be multiplied."},
      {9, 2, 3, 0, 0, "Number of columns exceeds number of rows.", MessageIcon::None},
      {9, 3, 2, 0, 0, nullptr},
      {8, 2, 3, 0, 0, nullptr},
      {15, 2, 3, 0, 0, nullptr},
      {16, 2, 3, 0, 0, nullptr},
      {17, 2, 3, 0, 0, nullptr},
      {4, 2, 3, 0, 0, "Matrix A is not square."},
      {3, 2, 3, 0, 0, "Matrix A is not square."},
      {5, 3, 2, 0, 0, "Matrix A is not square."},
      {6, 1, 2, 0, 0, "Matrix A is not square."},
      {7, 1, 2, 0, 0, "Matrix A is not square."},
      {10, 1, 2, 0, 0, "Matrix A is not square."},
      {14, 1, 2, 0, 0, "Matrix A is not square."},
      {19, 1, 2, 0, 0, "Matrix A is not square."},
      {18, 0, 0, 0, 0, nullptr},
      {3, 0, 0, 2, 2, "Please create matrix A"},
      {3, 0, 0, 0, 0, "Please create matrix A"},
      {19, 0, 0, 3, 3, "Please create matrix A"},
      {12, 0, 0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "task " << c.task << " A " << c.aRows << "x" << c.aCols
                                    << " B " << c.bRows << "x" << c.bCols);
    DispatchFixture fx;
    fx.Give(FrameId::A, c.aRows, c.aCols);
    fx.Give(FrameId::B, c.bRows, c.bCols);
    // A marker text: a refused task must leave it, which shows that the computation was not
    // reached.
    fx.core.main[ctl::lblDeterminantOfA].text = "untouched";
    fx.core.main[ctl::mnuPrint].enabled = false;

    cmdTask_Click(fx.core, c.task);

    // The task is recorded and printing enabled even when the operands are refused, so both happen
    // before the checks.
    EXPECT_EQ(fx.core.wb.lastTask, c.task);
    EXPECT_TRUE(fx.core.main[ctl::mnuPrint].enabled);
    // The grids exist even for an absent matrix, but making them must not show their windows.
    ASSERT_NE(fx.core.grids.Find(FrameId::A), nullptr);
    ASSERT_NE(fx.core.grids.Find(FrameId::B), nullptr);
    EXPECT_FALSE(fx.core.grids.Find(FrameId::A)->window.visible);
    if (c.message == nullptr) {
      EXPECT_TRUE(fx.desktop.messages.empty()) << fx.desktop.lastText();
      // A raise is counted for a task that passes its checks; the refused branch below expects
      // none.
      EXPECT_EQ(fx.desktop.raises, 1);
    } else {
      ASSERT_EQ(fx.desktop.messages.size(), 1u);
      const MessageRequest& m = fx.desktop.messages[0];
      EXPECT_EQ(m.text, c.message);
      EXPECT_EQ(m.caption, "Matrivo");
      EXPECT_EQ(m.icon, c.icon);
      EXPECT_EQ(m.buttons, MessageButtons::Ok);
      EXPECT_EQ(fx.desktop.raises, 0);
      EXPECT_EQ(fx.core.main[ctl::lblDeterminantOfA].text, "untouched");
    }
  }
}

TEST(Dispatch, HidesTheCellEditorsOfAAndB) {
  DispatchFixture fx;
  fx.Give(FrameId::A, 2, 2);
  fx.core.grids.Get(FrameId::A).editorVisible = true;
  // The window is shown on purpose, to tell hiding the editor from hiding the whole window.
  fx.core.grids.Get(FrameId::A).window.Show();
  cmdTask_Click(fx.core, 3);
  EXPECT_FALSE(fx.core.grids.Find(FrameId::A)->editorVisible);
  EXPECT_TRUE(fx.core.grids.Find(FrameId::A)->window.visible);
}

TEST(Dispatch, ButtonCaptionsAndToolTipsComeFromTheTaskTable) {
  test::FakeDesktop desktop;
  Core core(desktop);
  EXPECT_EQ(core.main[ctl::cmdTask(7)].text, "Adjoint(A) (by inverse)");
  EXPECT_EQ(core.main[ctl::cmdTask(7)].toolTip, "Adjoint of A by Inverse");
  EXPECT_EQ(core.main[ctl::cmdTask(14)].toolTip, "Eigenvalues and eigenvectors of A");
  // Number 11 has no button, so code that walks over the task buttons has to ask Has first.
  EXPECT_FALSE(core.main.Has(ctl::cmdTask(11)));
}

}  // namespace
}  // namespace mxb
