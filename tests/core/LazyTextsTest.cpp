// The texts the grids make when read, against the texts an eager fill writes: after
// every task, in the narrow and the wide display, after typing, pasting and Toggle
// Width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Publish.h"
#include "core/grids/GridClipboard.h"
#include "core/grids/GridWindow.h"
#include "support/EagerFill.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::EagerGrid;
using test::Rows;
using test::ShownTexts;

// Entries whose narrow and wide texts differ, with signs, exponents and zeros.
Matrix GivenA() {
  return Rows({{4, 1.0 / 3.0, -2.5e-7, 1}, {1, 3, 0, 12345678.9}, {-1e300 / 1e290, 2, 5, 0.1}, {1, 0, 2.0 / 7.0, 6}});
}
Matrix GivenB() { return Rows({{1, -2, 0.5, 3}, {2, 1, 0, -1}, {0.25, 4, 1, 1e-12}, {3, 1, 1, 2}}); }

struct Rig {
  test::FakeDesktop desktop;
  Core core{desktop};
  Rig() {
    PublishMatrix(core, FrameId::A, GivenA());
    PublishMatrix(core, FrameId::B, GivenB());
    core.main[ctl::txtScalar].text = "-1.5";
    core.main[ctl::txtShift].text = "0.125";
  }
  // Every grid of a slot that holds a result, checked against the eager texts.
  void ExpectEveryGridAsEager(const char* when) {
    for (int i = 0; i < kFrameCount; ++i) {
      const auto f = static_cast<FrameId>(i);
      const GridWindow* w = core.grids.Find(f);
      if (w == nullptr) continue;
      SCOPED_TRACE(std::string(when) + ", frame " + std::to_string(i));
      EXPECT_EQ(ShownTexts(w->grid), EagerGrid::Filled(core, f).texts());
    }
  }
};

struct TaskCase {
  const char* name;
  TaskId task;
  std::vector<FrameId> frames;  // the results it publishes
};

const TaskCase kTasks[] = {
    {"sum", Task::Sum, {FrameId::Sum}},
    {"difference", Task::Difference, {FrameId::Difference}},
    {"product", Task::Product, {FrameId::Product}},
    {"inverse", Task::Inverse, {FrameId::Inverse}},
    {"adjoint", Task::Adjoint, {FrameId::Adjoint}},
    {"adjoint by inverse", Task::AdjointByInverse, {FrameId::Adjoint}},
    {"LU factors", Task::LUFactors, {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges}},
    {"QR factors", Task::QRFactors, {FrameId::Q, FrameId::R}},
    {"eigen", Task::Eigen, {FrameId::Eigenvalues, FrameId::Eigenvectors}},
    {"transpose", Task::Transpose, {FrameId::Transpose}},
    {"multiply by scalar", Task::MultiplyByScalar, {FrameId::Created}},
    {"shift by scalar", Task::ShiftByScalar, {FrameId::Created}},
};

TEST(LazyTexts, EveryTaskShowsTheEagerTextsNarrowAndWide) {
  for (const TaskCase& k : kTasks) {
    SCOPED_TRACE(k.name);
    Rig t;
    cmdTask_Click(t.core, k.task);
    t.ExpectEveryGridAsEager("published");
    for (FrameId f : k.frames) {
      if (t.core.grids.Find(f) == nullptr) continue;
      cmdToggleWidth_Click(t.core, f);
    }
    t.ExpectEveryGridAsEager("after Toggle Width");
    // A result published again into a wide window stays wide.
    cmdTask_Click(t.core, k.task);
    t.ExpectEveryGridAsEager("published into wide windows");
  }
}

// Typed and pasted cells keep their texts beside the made ones; Toggle Width writes
// every number again, over them, as the eager fill does.
TEST(LazyTexts, TypedAndPastedCellsAndToggleWidth) {
  Rig t;
  const FrameId f = FrameId::A;
  EagerGrid eager = EagerGrid::Filled(t.core, f);
  const GridState& g = t.core.grids.Get(f).grid;
  struct Edit {
    std::int32_t r, c;
    const char* text;
  };
  for (const Edit& e : {Edit{1, 1, "7.50"}, Edit{2, 3, "1e3"}, Edit{4, 4, "-"}, Edit{3, 2, ""}}) {
    WriteTypedCell(t.core, f, e.r, e.c, e.text);
    eager.Set(e.r, e.c, e.text);
  }
  EXPECT_EQ(ShownTexts(g), eager.texts()) << "after typing";

  t.core.grids.Get(f).grid.currentRow = 2;
  t.core.grids.Get(f).grid.currentCol = 2;
  ASSERT_TRUE(PasteText(t.core, f, "0.5\t2E1\n-3\t4.000\n", "the test"));
  eager.Set(2, 2, "0.5");
  eager.Set(2, 3, "2E1");
  eager.Set(3, 2, "-3");
  eager.Set(3, 3, "4.000");
  EXPECT_EQ(ShownTexts(g), eager.texts()) << "after pasting";

  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    cmdToggleWidth_Click(t.core, f);
    EXPECT_EQ(ShownTexts(g), EagerGrid::Filled(t.core, f).texts()) << "after Toggle Width";
  }
  // The entries typed stay what they were read as: the wide texts show them.
  EXPECT_EQ(g.CellText(1, 1), WideText(7.5));
  EXPECT_EQ(g.CellText(2, 3), WideText(20.0));
}

TEST(LazyTexts, ANumberSpanFollowsShapeChangesAndNeverReadsOutsideItsMatrix) {
  Matrix m = Rows({{1, 2, 3}, {4, 5, 6}});
  GridState g;
  g.Resize(4, 5);
  GridState::NumberSpan span;
  span.top = 1;
  span.left = 1;
  span.rows = 2;
  span.cols = 3;
  g.ShowNumbers(m, span);
  EXPECT_EQ(g.CellText(2, 3), "6");
  EXPECT_EQ(g.CellText(3, 1), "") << "below the span";
  g.Resize(2, 3);
  g.Resize(4, 5);
  EXPECT_EQ(g.CellText(1, 2), "2");
  EXPECT_EQ(g.CellText(2, 1), "") << "cells dropped by a smaller size stay empty";
  EXPECT_EQ(g.CellText(1, 3), "");
  // A transposed span: a list along a row.
  Matrix list = Rows({{10}, {20}});
  GridState::NumberSpan row;
  row.top = 3;
  row.left = 2;
  row.rows = 1;
  row.cols = 2;
  row.transposed = true;
  g.ShowNumbers(list, row);
  EXPECT_EQ(g.CellText(3, 3), "20");
  // The matrix given another shape: its cells read empty, never out of bounds.
  m = Matrix(1, 1);
  EXPECT_EQ(g.CellText(1, 2), "");
  // Kept numbers outlive the matrix they came from.
  g.KeepNumbersOf(list);
  list = Rows({{-1}, {-2}});
  EXPECT_EQ(g.CellText(3, 2), "10");
  GridState copy = g;
  EXPECT_EQ(copy.CellText(3, 3), "20");
}

}  // namespace
}  // namespace mxb
