#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/grids/GridClipboard.h"
#include "core/grids/GridWindow.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"
#include "core/systems/SystemPanel.h"
#include "core/undo/History.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

// Everything an undo must put back of a slot: its entries to the bit, the text of
// every cell, the display width, whether it exists.
struct Seen {
  bool exists;
  Matrix values;
  bool wide;
  std::vector<std::string> texts;

  bool operator==(const Seen& o) const {
    const std::size_t n = static_cast<std::size_t>(values.rows()) * static_cast<std::size_t>(values.cols());
    return exists == o.exists && wide == o.wide && texts == o.texts && values.rows() == o.values.rows() &&
           values.cols() == o.values.cols() &&
           (n == 0 || std::memcmp(values.data(), o.values.data(), n * sizeof(double)) == 0);
  }
};

struct Bench {
  test::FakeDesktop desktop;
  Core core{desktop};

  Bench() { ComputeColumnWidths(core.wb, 1000); }

  Seen Look(FrameId f) const {
    Seen s{core.wb.exists(f), core.wb.slot(f).data, core.wb.slot(f).wide, {}};
    if (const GridWindow* w = core.grids.Find(f)) {
      for (std::int32_t r = 0; r < w->grid.rows(); ++r) {
        for (std::int32_t c = 0; c < w->grid.cols(); ++c) s.texts.emplace_back(w->grid.CellText(r, c));
      }
    }
    return s;
  }

  // A of 2 by 3 and B of 3 by 2, created and typed in (so their texts are as typed,
  // not as a fill would write them).
  void TypeAandB() {
    core.main[ctl::txtRowsA].text = "2";
    core.main[ctl::txtColsA].text = "3";
    cmdCreateA_Click(core);
    core.main[ctl::txtRowsB].text = "3";
    core.main[ctl::txtColsB].text = "2";
    cmdCreateB_Click(core);
    EXPECT_TRUE(PasteText(core, FrameId::A, "1.50\t-2\t.25\n4E0\t5\t6", "the test"));
    EXPECT_TRUE(PasteText(core, FrameId::B, "7 8\n9 10\n0.1 0.2", "the test"));
    // B in the wide display: each window keeps its own width through an exchange.
    cmdToggleWidth_Click(core, FrameId::B);
    core.history.Clear();
  }

  void Type(FrameId f, std::int32_t r, std::int32_t c, const std::string& keys) {
    MSFlexGrid_Click(core, f, r, c);
    GridWindow& w = core.grids.Get(f);
    std::string text;
    for (char k : keys) {
      text += k;
      txtDataEntry_Change(core, f, text);
    }
    w.HideEditor();
  }
};

struct HistoryFixture : ::testing::Test, Bench {};

struct Change {
  const char* label;  // as the Edit menu names it
  std::vector<FrameId> frames;
  std::function<void(Bench&)> run;
};

// Every change of A, B and the system: after the undo everything is as it was before,
// after the redo as it was after, to the bit and to the text.
TEST(History, EveryChangeUndoesAndRedoesExactly) {
  const std::vector<Change> changes{
      {"Typing", {FrameId::A}, [](Bench& t) { t.Type(FrameId::A, 1, 2, "-3.5e1"); }},
      {"Paste", {FrameId::B}, [](Bench& t) {
         t.desktop.clipboard = "1\t2\n3\t4";
         MSFlexGrid_Click(t.core, FrameId::B, 2, 1);
         t.core.grids.Get(FrameId::B).HideEditor();
         PasteCells(t.core, FrameId::B);
       }},
      {"Drop", {FrameId::A}, [](Bench& t) { PasteText(t.core, FrameId::A, "9 9", "the file m.txt"); }},
      {"Clear A", {FrameId::A}, [](Bench& t) { cmdClearA_Click(t.core); }},
      {"Clear B", {FrameId::B}, [](Bench& t) { cmdClearB_Click(t.core); }},
      {"Multiply A by scalar", {FrameId::A}, [](Bench& t) {
         t.core.main[ctl::txtScalar].text = "0.1";
         cmdTask_Click(t.core, Task::MultiplyByScalar);
       }},
      {"Shift A by scalar", {FrameId::A}, [](Bench& t) {
         t.core.main[ctl::txtShift].text = "-1";
         cmdTask_Click(t.core, Task::ShiftByScalar);
       }},
      {"==>A", {FrameId::A}, [](Bench& t) {
         cmdTask_Click(t.core, Task::Product);
         cmdIntoA_Click(t.core, Index(FrameId::Product));
       }},
      {"==>B", {FrameId::B}, [](Bench& t) { cmdIntoB_Click(t.core, Index(FrameId::A)); }},
      {"A <==> B", {FrameId::A, FrameId::B}, [](Bench& t) { cmdExchangeAandB_Click(t.core); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    Bench bench;
    Core& core = bench.core;
    bench.TypeAandB();
    auto Look = [&](FrameId f) { return bench.Look(f); };
    std::vector<Seen> before;
    for (FrameId f : change.frames) before.push_back(Look(f));
    change.run(bench);
    std::vector<Seen> after;
    for (FrameId f : change.frames) after.push_back(Look(f));
    ASSERT_NE(before, after);
    EXPECT_EQ(core.main[ctl::mnuUndo].text, std::string("Undo ") + change.label);
    EXPECT_TRUE(core.main[ctl::mnuUndo].enabled);

    mnuUndo_Click(core);
    for (std::size_t k = 0; k < change.frames.size(); ++k) EXPECT_EQ(Look(change.frames[k]), before[k]);
    EXPECT_EQ(core.main[ctl::mnuRedo].text, std::string("Redo ") + change.label);
    mnuRedo_Click(core);
    for (std::size_t k = 0; k < change.frames.size(); ++k) EXPECT_EQ(Look(change.frames[k]), after[k]);
    mnuUndo_Click(core);
    for (std::size_t k = 0; k < change.frames.size(); ++k) EXPECT_EQ(Look(change.frames[k]), before[k]);
  }
}

TEST_F(HistoryFixture, TheSystemsEntriesToo) {
  core.main[ctl::txtEquations].text = "2";
  txtEquations_Change(core);
  cmdCreateSystem_Click(core);
  ASSERT_TRUE(PasteText(core, FrameId::System, "1 2 3\n4 5 6", "the clipboard"));
  const Seen typed = Look(FrameId::System);
  cmdClearSystem_Click(core);
  EXPECT_EQ(core.main[ctl::mnuUndo].text, "Undo Clear system");
  mnuUndo_Click(core);
  EXPECT_EQ(Look(FrameId::System), typed);
  mnuUndo_Click(core);  // the paste
  EXPECT_EQ(core.wb.slot(FrameId::System).data(1, 1), 0.0);
  EXPECT_FALSE(core.main[ctl::mnuUndo].enabled);
  EXPECT_EQ(core.main[ctl::mnuUndo].text, "Undo");
}

// Keystrokes into one cell are one step; another cell starts the next.
TEST_F(HistoryFixture, TypingIntoOneCellIsOneStep) {
  TypeAandB();
  const Seen before = Look(FrameId::A);
  Type(FrameId::A, 1, 1, "123");
  Type(FrameId::A, 2, 2, "7");
  EXPECT_EQ(core.history.undoCount(), 2u);
  mnuUndo_Click(core);
  mnuUndo_Click(core);
  EXPECT_EQ(Look(FrameId::A), before);
}

// A typed cell of a filled matrix comes back as a filled cell: it shows its entry in
// the display of the moment, so a later Toggle Width rewrites it like its neighbours.
TEST_F(HistoryFixture, AnUndoneCellOfAFilledMatrixShowsItsEntryAgain) {
  TypeAandB();
  cmdTask_Click(core, Task::Product);
  cmdIntoA_Click(core, Index(FrameId::Product));  // A filled from the product
  const Seen filled = Look(FrameId::A);
  Type(FrameId::A, 1, 1, "5");
  mnuUndo_Click(core);
  EXPECT_EQ(Look(FrameId::A), filled);
  EXPECT_FALSE(core.grids.Get(FrameId::A).grid.HasOwnText(1, 1));
  cmdToggleWidth_Click(core, FrameId::A);
  EXPECT_EQ(core.grids.Get(FrameId::A).grid.CellText(1, 1), WideText(core.wb.A()(1, 1)));
}

// Create, Reset, Retrieve and Open Project start afresh: nothing before them can be
// undone into what they replaced. A new change drops what could be redone.
TEST_F(HistoryFixture, ReplacingAMatrixStartsItsHistoryAfresh) {
  TypeAandB();
  Type(FrameId::A, 1, 1, "5");
  Type(FrameId::B, 1, 1, "6");
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);
  EXPECT_EQ(core.history.undoCount(), 1u);
  EXPECT_EQ(core.main[ctl::mnuUndo].text, "Undo Typing");
  mnuUndo_Click(core);
  EXPECT_TRUE(core.history.CanRedo());
  Type(FrameId::B, 2, 2, "1");
  EXPECT_FALSE(core.history.CanRedo());
}

// A change that was refused leaves nothing to undo.
TEST_F(HistoryFixture, ARefusedChangeIsNotRecorded) {
  TypeAandB();
  core.main[ctl::txtScalar].text = "1E308";
  ASSERT_TRUE(PasteText(core, FrameId::A, "1E308", "the test"));
  core.history.Clear();
  core.main[ctl::txtScalar].text = "10";
  cmdTask_Click(core, Task::MultiplyByScalar);  // overflows: refused
  EXPECT_FALSE(core.history.CanUndo());
}

// The history keeps within its bound: the oldest steps go first, and a step larger
// than the bound is not kept, nor anything of its matrix before it.
TEST_F(HistoryFixture, TheHistoryKeepsWithinItsBound) {
  TypeAandB();
  core.history.SetLimit(3 * 1024);
  for (int i = 0; i < 40; ++i) Type(FrameId::A, 1 + i % 2, 1 + i % 3, std::to_string(i));
  EXPECT_LE(core.history.bytes(), core.history.limit());
  EXPECT_GT(core.history.undoCount(), 0u);
  EXPECT_LT(core.history.undoCount(), 40u);

  desktop.answers.push_back(Answer::Yes);
  cmdResetB_Click(core);
  core.main[ctl::txtRowsB].text = "40";
  core.main[ctl::txtColsB].text = "40";
  cmdCreateB_Click(core);
  Type(FrameId::B, 1, 1, "1");
  cmdClearB_Click(core);  // 40 by 40: more than 3 KB in one step
  EXPECT_FALSE(core.history.CanUndo() && core.history.UndoLabel() == "Clear B");
  for (std::size_t i = 0; i < core.history.undoCount(); ++i) {
    mnuUndo_Click(core);
  }
  EXPECT_EQ(core.wb.slot(FrameId::B).data(1, 1), 0.0);
}

}  // namespace
}  // namespace mxb
