/*
 * Checks what the handlers that create, clear, reset, exchange and copy matrices leave behind in
 * the stored entries, the flags, the controls, the grid windows and the messages. A case usually
 * starts from a Bench, brings it to a state through the handlers or by writing the workbench
 * directly, runs the code under test and compares with the Expect helpers. Entries made by Marked
 * tell which slot and place they came from, so a mix-up between slots shows. Where a handler asks
 * a question, the answer must be queued on the fake desktop before the call, since the reply is
 * taken during it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/Frames.h"
#include "core/Lifecycle.h"
#include "core/Publish.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"
#include "core/tasks/Adjoint.h"
#include "core/tasks/Basic.h"
#include "core/tasks/Definiteness.h"
#include "core/tasks/Eigen.h"
#include "core/tasks/Inverse.h"
#include "core/tasks/LUFactors.h"
#include "core/tasks/QRFactors.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// A matrix whose entries tell where they came from: base + 10 i + j.
Matrix Marked(std::int32_t rows, std::int32_t cols, double base) {
  Matrix m(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    // Marked(3, 3, 200) holds 223 at (2, 3). Marks stay distinct up to ten columns; with eleven,
    // (1, 11) and (2, 1) would share a value.
    for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = base + 10.0 * i + j;
  }
  return m;
}

ControlId Frame(FrameId f) { return ctl::fraFrame(Index(f)); }

// A fresh workbench with the helpers the cases share.
struct Bench {
  test::FakeDesktop desktop;
  Core core{desktop};

  Control& c(ControlId id) { return core.main[id]; }

  void CreateA(const char* rows, const char* cols) {
    // The counts go in as typed text, not as numbers, so the same helper serves the cases in which
    // Create refuses them.
    c(ctl::txtRowsA).text = std::string(rows);
    c(ctl::txtColsA).text = std::string(cols);
    cmdCreateA_Click(core);
  }
  void CreateB(const char* rows, const char* cols) {
    c(ctl::txtRowsB).text = std::string(rows);
    c(ctl::txtColsB).text = std::string(cols);
    cmdCreateB_Click(core);
  }

  // What a task leaves behind for a matrix result: storage, counts shown, flag,
  // frame visible, grid filled, window shown.
  void Publish(FrameId f, Matrix m) { PublishMatrix(core, f, std::move(m)); }

  // The eigen slots keep their numbers in the eigen result; their frames and windows
  // follow it.
  void PublishEigen(std::int32_t order, std::int32_t found) {
    // Order is the number of places in the list and of rows in each vector, found the number of
    // vectors: PublishEigen(4, 3) gives eigenvalues 911, 921, 931 and 941, of which the first
    // three count, and vectors of 4 by 3. The zero statuses mark each vector found as converged.
    EigenResult& e = core.wb.eigen;
    e.order = order;
    e.foundCount = found;
    e.eigenvalues = Marked(order, 1, 900);  // room for every eigenvalue
    e.positions = Marked(order, 1, 0);
    e.eigenvectors = Marked(order, found, 800);
    e.statuses = Matrix(found, 1);
    e.convergedCount = found;
    // Published once the result is complete, since the frames and grids are made from what the
    // eigen result holds at that moment.
    PublishSlot(core, FrameId::Eigenvalues);
    PublishSlot(core, FrameId::Eigenvectors);
    // Not zero, so that a reset that puts these numbers back to 0 can be told from one that
    // forgets them.
    core.wb.eigenParameters = {0.0005, 100, 0.1, 0.001};
  }

  // Every result there is, as if each task had run on a 3 by 3 A and B.
  void PublishEverything() {
    // A and B come first and get zeros; the results are then put into their slots directly,
    // without running a task, so their numbers do not follow from A and B.
    CreateA("3", "3");
    CreateB("3", "3");
    for (FrameId f : {FrameId::Sum, FrameId::Difference, FrameId::Product, FrameId::L, FrameId::U,
                      FrameId::Q, FrameId::R, FrameId::Inverse, FrameId::Adjoint,
                      FrameId::Transpose, FrameId::Permutation, FrameId::Created}) {
      Publish(f, Marked(3, 3, 100.0 * Index(f)));
    }
    Publish(FrameId::Exchanges, Rows({{2}, {1}, {3}}));
    Publish(FrameId::Solution, Rows({{7}, {8}}));
    Publish(FrameId::System, Marked(2, 3, 1800));
    PublishEigen(3, 2);
    // A scalar result lives in two places, the value with its flag in the workbench and the text
    // on its label; both are set so that a reset has both to clear.
    core.wb.determinant = {4.0, true};
    c(ctl::lblDeterminantOfA).text = " 4";
    core.wb.trace = {6.0, true};
    c(ctl::lblTraceOfA).text = " 6";
    core.wb.definiteness = {"Positive definite", true};
    c(ctl::lblDefiniteness).text = "Positive definite";
    core.wb.symmetry = {"Yes", true};
    core.wb.symmetric = true;
    c(ctl::lblSymmetry).text = "Yes";
    core.wb.rowExchanges = 1;
    core.wb.pivotingAllowed = true;
    core.wb.workRows = 3;
    core.wb.workCols = 3;
    core.wb.savedL = Marked(3, 3, 1);
    core.wb.savedU = Marked(3, 3, 2);
    core.wb.savedMap = Rows({{2}, {1}, {3}});
    // Creating and publishing leave raises and perhaps messages behind; the cases count only what
    // their own handler adds.
    desktop.messages.clear();
    desktop.raises = 0;
  }

  // The panel of A (0) or B (1) as the lifecycle table has it.
  void ExpectPanel(FrameId f, bool present) {
    // The controls fall into two groups that are opposite to each other: the count boxes, Create
    // and Retrieve work while the matrix is absent, the other buttons while it is present.
    const bool isA = f == FrameId::A;
    const std::string m = isA ? "A" : "B";
    const int i = Index(f);
    SCOPED_TRACE("panel " + m + (present ? " present" : " absent"));
    const ControlId rows = isA ? ctl::txtRowsA : ctl::txtRowsB;
    const ControlId cols = isA ? ctl::txtColsA : ctl::txtColsB;
    EXPECT_EQ(core.wb.exists(f), present);
    EXPECT_EQ(c(rows).enabled, !present);
    EXPECT_EQ(c(cols).enabled, !present);
    EXPECT_EQ(c(isA ? ctl::cmdCreateA : ctl::cmdCreateB).enabled, !present);
    EXPECT_EQ(c(isA ? ctl::cmdRetrieveA : ctl::cmdRetrieveB).enabled, !present);
    EXPECT_EQ(c(isA ? ctl::cmdClearA : ctl::cmdClearB).enabled, present);
    EXPECT_EQ(c(isA ? ctl::cmdResetA : ctl::cmdResetB).enabled, present);
    // Each of these is an array of buttons indexed by frame, 0 for A and 1 for B.
    for (const ControlArray button : {ctl::cmdShow, ctl::cmdSave, ctl::cmdPrint}) {
      EXPECT_EQ(c(button(i)).enabled, present) << button(i);
    }
    // The copy button of a matrix points to the other one: frame 0 has ==>B, frame 1 has ==>A.
    EXPECT_EQ(c((isA ? ctl::cmdIntoB : ctl::cmdIntoA)(i)).enabled, present);
    // An absent matrix has no counts to compare with: the boxes then hold the typed text or the 2
    // that a reset leaves.
    if (present) {
      EXPECT_EQ(c(rows).text, IntegerText(core.wb.slot(f).rows()));
      EXPECT_EQ(c(cols).text, IntegerText(core.wb.slot(f).cols()));
    }
  }

  void ExpectSlotGone(FrameId f) {
    SCOPED_TRACE(std::string(Info(f).frameCaption));
    EXPECT_FALSE(core.wb.exists(f));
    EXPECT_TRUE(core.wb.slot(f).data.empty());
    EXPECT_EQ(core.grids.Find(f), nullptr) << "window destroyed";
    EXPECT_FALSE(c(Frame(f)).visible);
    // Says nothing of the column display, because for a list it keeps a fixed 1 after a reset.
    EXPECT_EQ(c(Info(f).rowsDisplay).text, "");
  }

  // The matrix a copy takes from frame f, to see that the copy leaves it alone.
  Matrix SourceOf(FrameId f) const {
    // These two frames show numbers kept in the eigen result, not in their slot's data. The
    // eigenvalue list comes back whole, with the places beyond foundCount.
    if (f == FrameId::Eigenvalues) return core.wb.eigen.eigenvalues;
    if (f == FrameId::Eigenvectors) return core.wb.eigen.eigenvectors;
    return core.wb.slot(f).data;
  }

  void ExpectGridShows(FrameId f, const Matrix& m) {
    const GridWindow* w = core.grids.Find(f);
    // A fatal assertion in a helper returns from the helper alone, so the calling test goes on;
    // here it guards the pointer and the bounds of the loop below.
    ASSERT_NE(w, nullptr);
    // One more than the matrix each way, for the header row and column. The texts below are the
    // narrow ones, so the window must not be switched to the wide display.
    ASSERT_EQ(w->grid.rows(), m.rows() + 1);
    ASSERT_EQ(w->grid.cols(), m.cols() + 1);
    for (std::int32_t i = 1; i <= m.rows(); ++i) {
      for (std::int32_t j = 1; j <= m.cols(); ++j) {
        EXPECT_EQ(w->grid.CellText(i, j), NarrowText(m(i, j))) << i << "," << j;
      }
    }
  }
};

// Gives TEST_F cases the members of Bench without a prefix and a new Bench for each test; the
// cases written with TEST build one per table row instead, where a leftover from the row before
// would spoil the next.
struct LifecycleTest : ::testing::Test, Bench {};

// ---- Create ---------------------------------------------------------------------

TEST(Lifecycle, CreateGivesAZeroMatrixWithAnEmptyShapedGrid) {
  for (FrameId f : {FrameId::A, FrameId::B}) {
    SCOPED_TRACE(Info(f).frameCaption);
    Bench t;
    if (f == FrameId::A)
      t.CreateA("3", "4");
    else
      t.CreateB("3", "4");
    EXPECT_TRUE(t.desktop.messages.empty());
    EXPECT_EQ(t.core.wb.slot(f).data, Matrix(3, 4));
    t.ExpectPanel(f, true);
    const GridWindow* w = t.core.grids.Find(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->window.visible);
    // One creation must show the window once and raise it once, not once for the set-up and again
    // for the matrix.
    EXPECT_EQ(w->window.showCount, 1u);
    EXPECT_EQ(t.desktop.raises, 1);
    ASSERT_EQ(w->grid.rows(), 4);
    ASSERT_EQ(w->grid.cols(), 5);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w->grid.CellText(i, 0), IntegerText(i));
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(w->grid.CellText(0, j), IntegerText(j));
    // The entries are stored as 0 but their cells stay blank; Clear, by contrast, writes the zeros
    // out.
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(w->grid.CellText(i, j), "") << "not filled";
    }
    EXPECT_FALSE(t.c(ctl::cmdExchangeAandB).enabled) << "the other matrix is absent";
  }
}

TEST(Lifecycle, CreateRoundsTypedCountsHalfToEvenAndShowsThem) {
  struct Case {
    const char* text;
    std::int32_t count;
  };
  // Halves go to the even neighbour: 2.5 and 1.5 both give 2, 3.5 gives 4. Reading stops at the
  // first character that is no part of a number, so " 3abc" counts as 3, and 0.6 rounds up to the
  // least count allowed.
  const Case cases[] = {{"2.5", 2},   {"3.5", 4},  {"1.5", 2}, {"2.4", 2},    {"2.6", 3},
                        {" 3abc", 3}, {"+2e0", 2}, {"0.6", 1}, {"4096", 4096}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Bench t;
    t.CreateA(k.text, "1");
    EXPECT_TRUE(t.desktop.messages.empty());
    EXPECT_EQ(t.core.wb.A().rows(), k.count);
    EXPECT_EQ(t.c(ctl::txtRowsA).text, IntegerText(k.count)) << "tasks read the box";
  }
}

TEST_F(LifecycleTest, RefusedCountsChangeNothing) {
  struct Case {
    const char* rows;
    const char* cols;
    const char* message;
  };
  // The bound on one count is the bound on the number of entries, 4096 times 4096, as the other
  // count is at least 1.
  const char* kRows = "Please type the number of rows of A, from 1 to 16777216.";
  const char* kCols = "Please type the number of columns of A, from 1 to 16777216.";
  // The checks run in order: rows, columns, then their product, and the first that fails gives the
  // one message. Counts are rounded before they are compared, so 0.5 and -0.4 both become 0 and
  // are refused. 4097 times 4097 is 16785409, just over the bound, though each count alone is
  // allowed.
  const Case cases[] = {
      {"", "2", kRows},
      {"abc", "2", kRows},
      {"0", "2", kRows},
      {"0.5", "2", kRows},  // rounds to 0
      {"-3", "2", kRows},
      {"1e999", "2", kRows},  // beyond the double range
      {"16777217", "1", kRows},
      {"1e300", "1", kRows},
      {"2", "", kCols},
      {"2", "x", kCols},
      {"2", "-0.4", kCols},
      {"abc", "", kRows},  // rows are read first
      {"4097", "4097",
       "Matrix A cannot have 4097 rows and 4097 columns: at most 16777216 entries are allowed."},
      {"16777216", "2",
       "Matrix A cannot have 16777216 rows and 2 columns: at most 16777216 entries are "
       "allowed."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.rows) + " by " + k.cols);
    // The same bench serves for the whole table, since a refusal leaves A absent and Create ready;
    // just the messages pile up.
    desktop.messages.clear();
    CreateA(k.rows, k.cols);
    ASSERT_EQ(desktop.messages.size(), 1u);
    const MessageRequest& m = desktop.messages[0];
    EXPECT_EQ(m.text, k.message);
    EXPECT_EQ(m.caption, "Matrivo");
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    ExpectPanel(FrameId::A, false);
    EXPECT_TRUE(core.wb.A().empty());
    EXPECT_EQ(core.grids.Find(FrameId::A), nullptr);
    EXPECT_EQ(desktop.raises, 0);
    EXPECT_EQ(c(ctl::txtRowsA).text, k.rows) << "the typed text stays for correction";
    EXPECT_EQ(c(ctl::txtColsA).text, k.cols);
  }
  c(ctl::txtRowsB).text = "0";
  desktop.messages.clear();
  cmdCreateB_Click(core);
  EXPECT_EQ(desktop.lastText(), "Please type the number of rows of B, from 1 to 16777216.");
  ExpectPanel(FrameId::B, false);
}

// A grid view counts its extent in 32-bit pixels. With 96 pixels to the inch, a w0 of
// 1275 twips and 20-pixel rows, a wide column takes 170 pixels and column 0 takes 102,
// so at most (2e9 - 102) / 170 = 11764705 columns fit; rows are never the limit there.
TEST_F(LifecycleTest, ShapesTheGridCannotShowInBothWidthsAreRefused) {
  ComputeColumnWidths(core.wb, 1275);
  core.wb.GridPixelsPerInch = 96;
  core.wb.GridRowPixels = 20;
  ASSERT_EQ(MaxGridColumns(core.wb), 11764705);
  struct Case {
    const char* rows;
    const char* cols;
    const char* message;  // nullptr: created
  };
  // 11764706 is one column over the limit. 16777216 rows of 20 pixels take about 336 million
  // pixels, far below 2e9, so the tall matrix is created.
  const Case cases[] = {
      {"1", "16777216",
       "Matrix A cannot have 1 rows and 16777216 columns: its grid can show at most 11764705 "
       "columns."},
      {"1", "11764706",
       "Matrix A cannot have 1 rows and 11764706 columns: its grid can show at most 11764705 "
       "columns."},
      {"1", "4194304", nullptr},
      {"16777216", "1", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.rows) + " by " + k.cols);
    desktop.messages.clear();
    CreateA(k.rows, k.cols);
    if (k.message == nullptr) {
      EXPECT_TRUE(desktop.messages.empty());
      EXPECT_EQ(IntegerText(core.wb.A().cols()), k.cols);
      // Reset asks first.
      desktop.answers.push_back(Answer::Yes);
      cmdResetA_Click(core);
      continue;
    }
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, k.message);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    ExpectPanel(FrameId::A, false);
    EXPECT_TRUE(core.wb.A().empty());
    EXPECT_EQ(core.grids.Find(FrameId::A), nullptr);
  }
  // Tall grids hit the limit only with rows taller than the count of entries allows.
  core.wb.GridRowPixels = 1000;
  // 4194304 rows of 1000 pixels would need over 4e9. The limit quoted follows from (2e9 - 1000) /
  // 1000 = 1999999, one row of the 2e9 being taken by the header.
  desktop.messages.clear();
  CreateA("4194304", "1");
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "Matrix A cannot have 4194304 rows and 1 columns: its grid can show at most 1999999 "
            "rows.");
}

TEST_F(LifecycleTest, TheLargestMatrixIsAllowed) {
  // 4096 times 4096 is exactly the 16777216 entries allowed, so the bound itself is still
  // accepted.
  CreateA("4096", "4096");
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(core.wb.A().rows(), 4096);
  EXPECT_EQ(core.wb.A().cols(), 4096);
}

// ---- Panel states -----------------------------------------------------------------

TEST(Lifecycle, PanelsFollowTheExistenceOfAAndB) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> steps;
    bool a, b;  // present afterwards; the exchange needs both
  };
  const Case cases[] = {
      {"start", [](Bench&) {}, false, false},
      {"Create A", [](Bench& t) { t.CreateA("2", "2"); }, true, false},
      {"Create B", [](Bench& t) { t.CreateB("2", "2"); }, false, true},
      {"Create A, Create B",
       [](Bench& t) {
         t.CreateA("2", "2");
         t.CreateB("2", "3");
       },
       true, true},
      {"Create B, Create A",
       [](Bench& t) {
         t.CreateB("2", "2");
         t.CreateA("2", "3");
       },
       true, true},
      {"both, Reset A",
       [](Bench& t) {
         t.CreateA("2", "2");
         t.CreateB("2", "2");
         t.desktop.answers.push_back(Answer::Yes);
         cmdResetA_Click(t.core);
       },
       false, true},
      {"both, Reset B",
       [](Bench& t) {
         t.CreateA("2", "2");
         t.CreateB("2", "2");
         t.desktop.answers.push_back(Answer::Yes);
         cmdResetB_Click(t.core);
       },
       true, false},
      {"Reset A, Create A again",
       [](Bench& t) {
         t.CreateA("2", "2");
         t.CreateB("2", "2");
         t.desktop.answers.push_back(Answer::Yes);
         cmdResetA_Click(t.core);
         t.CreateA("3", "1");
       },
       true, true},
      {"Create A, ==>B of frame 0",
       [](Bench& t) {
         t.CreateA("2", "3");
         // B was absent until now: a copy creates the matrix it goes into, without Create having
         // run for it.
         cmdIntoB_Click(t.core, 0);
       },
       true, true},
      {"Create B, ==>A of frame 1",
       [](Bench& t) {
         t.CreateB("3", "2");
         cmdIntoA_Click(t.core, 1);
       },
       true, true},
      {"a special matrix into B",
       [](Bench& t) {
         // Frame 15 is the special matrix. It can fill B while A is still absent, and the exchange
         // then stays off.
         t.Publish(FrameId::Created, Marked(2, 2, 0));
         cmdIntoB_Click(t.core, 15);
       },
       false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench t;
    k.steps(t);
    t.ExpectPanel(FrameId::A, k.a);
    t.ExpectPanel(FrameId::B, k.b);
    EXPECT_EQ(t.c(ctl::cmdExchangeAandB).enabled, k.a && k.b);
  }
}

// ---- Clear ----------------------------------------------------------------------

TEST_F(LifecycleTest, ClearZeroesEveryEntryAndLeavesTheRest) {
  for (FrameId f : {FrameId::A, FrameId::B}) {
    SCOPED_TRACE(Index(f));
    if (f == FrameId::A)
      CreateA("2", "3");
    else
      CreateB("2", "3");
    core.wb.slot(f).data = Marked(2, 3, 0);  // as if typed
    GridWindow& w = core.grids.Get(f);
    // The entries were written without the grid, which is still blank; this text gives the grid
    // something that Clear must overwrite.
    w.grid.SetText(1, 1, "11");
    w.editorVisible = true;
    w.window.Hide();  // the person closed it
    // Taken after the Hide, so that a Clear which shows the window and hides it again would still
    // be caught by the count.
    const std::uint64_t shown = w.window.showCount;
    Publish(FrameId::Sum, Marked(2, 3, 50));
    core.wb.determinant = {3.0, true};

    if (f == FrameId::A)
      cmdClearA_Click(core);
    else
      cmdClearB_Click(core);

    EXPECT_EQ(core.wb.slot(f).data, Matrix(2, 3));
    // Looked up again because w would dangle if Clear had destroyed the window.
    GridWindow* after = core.grids.Find(f);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->editorVisible);
    EXPECT_FALSE(after->window.visible) << "the window is not shown";
    EXPECT_EQ(after->window.showCount, shown);
    ExpectGridShows(f, Matrix(2, 3));
    EXPECT_EQ(core.wb.slot(FrameId::Sum).data, Marked(2, 3, 50)) << "no result changes";
    EXPECT_TRUE(core.wb.determinant.exists);
    ExpectPanel(f, true);
  }
}

// ---- Reset ----------------------------------------------------------------------

TEST_F(LifecycleTest, ResetAsksAndOnlyYesProceeds) {
  struct Case {
    FrameId f;
    Answer answer;
  };
  const Case cases[] = {{FrameId::A, Answer::Yes},    {FrameId::A, Answer::No},
                        {FrameId::A, Answer::Cancel}, {FrameId::B, Answer::Yes},
                        {FrameId::B, Answer::No},     {FrameId::B, Answer::Cancel}};
  for (const Case& k : cases) {
    const bool isA = k.f == FrameId::A;
    SCOPED_TRACE(std::string(isA ? "A " : "B ") + std::to_string(static_cast<int>(k.answer)));
    test::FakeDesktop d;
    Core fresh(d);
    fresh.main[ctl::txtRowsA].text = "3";
    fresh.main[ctl::txtRowsB].text = "3";
    cmdCreateA_Click(fresh);
    cmdCreateB_Click(fresh);
    // The sum depends on both matrices, so it shows for A and for B alike whether the reset went
    // on to the results. Its data, flag and frame are set by hand because no task has run.
    fresh.wb.slot(FrameId::Sum).data = Marked(3, 2, 0);
    fresh.wb.setExists(FrameId::Sum, true);
    fresh.main[Frame(FrameId::Sum)].visible = true;
    d.answers.push_back(k.answer);

    if (isA)
      cmdResetA_Click(fresh);
    else
      cmdResetB_Click(fresh);

    ASSERT_EQ(d.messages.size(), 1u);
    const MessageRequest& m = d.messages[0];
    EXPECT_EQ(m.caption, "Warning!");
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(m.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(m.text, std::string("This action will reset all results associated with matrix ") +
                          (isA ? "A" : "B") + ".\r\rDo you wish to proceed?\r\r");
    const bool gone = k.answer == Answer::Yes;
    EXPECT_EQ(fresh.wb.exists(k.f), !gone);
    EXPECT_EQ(fresh.wb.exists(FrameId::Sum), !gone);
    EXPECT_EQ(fresh.main[Frame(FrameId::Sum)].visible, !gone);
    EXPECT_EQ(fresh.grids.Find(k.f) == nullptr, gone);
    EXPECT_EQ(fresh.main[isA ? ctl::txtRowsA : ctl::txtRowsB].text, gone ? "2" : "3");
    EXPECT_EQ(fresh.main[ctl::cmdExchangeAandB].enabled, !gone);
  }
}

TEST_F(LifecycleTest, ResetARemovesEveryResultOfAButNotTheOthers) {
  PublishEverything();
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);

  ExpectPanel(FrameId::A, false);
  EXPECT_EQ(c(ctl::txtRowsA).text, "2");
  EXPECT_EQ(c(ctl::txtColsA).text, "2");
  EXPECT_TRUE(core.wb.A().empty());
  EXPECT_EQ(core.grids.Find(FrameId::A), nullptr);
  EXPECT_FALSE(c(ctl::cmdExchangeAandB).enabled);
  // The loop passes over the solution and the special matrix, which lie among the results of A but
  // do not belong to it; the system, frame 18, lies beyond its end.
  for (int i = 2; i <= 17; ++i) {
    const FrameId f = FrameAt(i);
    if (f == FrameId::Solution || f == FrameId::Created) continue;
    ExpectSlotGone(f);
  }
  for (const ControlId label :
       {ctl::lblDeterminantOfA, ctl::lblTraceOfA, ctl::lblDefiniteness, ctl::lblSymmetry}) {
    EXPECT_EQ(c(label).text, "") << label;
  }
  EXPECT_FALSE(core.wb.determinant.exists);
  EXPECT_FALSE(core.wb.trace.exists);
  EXPECT_FALSE(core.wb.definiteness.exists);
  EXPECT_FALSE(core.wb.symmetry.exists);
  EXPECT_FALSE(core.wb.symmetric);
  EXPECT_EQ(core.wb.workRows, 0);
  EXPECT_EQ(core.wb.workCols, 0);
  EXPECT_EQ(core.wb.rowExchanges, 0);

  // Untouched: B, the special matrix, the system and its solution.
  ExpectPanel(FrameId::B, true);
  EXPECT_EQ(core.wb.B(), Matrix(3, 3));
  for (FrameId f : {FrameId::Created, FrameId::System, FrameId::Solution}) {
    SCOPED_TRACE(Index(f));
    EXPECT_TRUE(core.wb.exists(f));
    EXPECT_FALSE(core.wb.slot(f).data.empty());
    EXPECT_NE(core.grids.Find(f), nullptr);
    EXPECT_TRUE(c(Frame(f)).visible);
  }
  EXPECT_EQ(c(ctl::lblRowsSolution).text, "2");
}

TEST_F(LifecycleTest, ResetBRemovesOnlyTheSumDifferenceAndProduct) {
  PublishEverything();
  desktop.answers.push_back(Answer::Yes);
  cmdResetB_Click(core);

  ExpectPanel(FrameId::B, false);
  EXPECT_EQ(c(ctl::txtRowsB).text, "2");
  EXPECT_EQ(core.grids.Find(FrameId::B), nullptr);
  EXPECT_FALSE(c(ctl::cmdExchangeAandB).enabled);
  for (FrameId f : {FrameId::Sum, FrameId::Difference, FrameId::Product}) ExpectSlotGone(f);
  // Frames 5 to 18 are what is left after A, B and the three results that use B.
  for (int i = 5; i <= 18; ++i) {
    const FrameId f = FrameAt(i);
    SCOPED_TRACE(Index(f));
    EXPECT_TRUE(core.wb.exists(f));
    EXPECT_TRUE(c(Frame(f)).visible);
  }
  EXPECT_EQ(c(ctl::lblDeterminantOfA).text, " 4");
  EXPECT_TRUE(core.wb.determinant.exists);
  EXPECT_EQ(core.wb.workRows, 3) << "the working dimensions are A's business";
  ExpectPanel(FrameId::A, true);
}

TEST(Lifecycle, EachResetClearsItsOwnResult) {
  struct Case {
    const char* name;
    void (*reset)(Core&);
    std::vector<FrameId> slots;
    std::optional<ControlId> label;  // the scalar label it blanks, if any
    bool workDimensions;  // both set to 0
    bool workRows;        // only the rows set to 0
  };
  const Case cases[] = {
      {"ResetSum", &ResetSum, {FrameId::Sum}, std::nullopt, false, false},
      {"ResetDifference", &ResetDifference, {FrameId::Difference}, std::nullopt, false, false},
      {"ResetProduct", &ResetProduct, {FrameId::Product}, std::nullopt, false, false},
      {"ResetTrace", &ResetTrace, {}, ctl::lblTraceOfA, false, false},
      {"ResetInverse", &ResetInverse, {FrameId::Inverse}, std::nullopt, false, false},
      {"ResetAdjoint", &ResetAdjoint, {FrameId::Adjoint}, std::nullopt, false, true},
      {"ResetLU",
       &ResetLU,
       {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges},
       std::nullopt,
       false,
       false},
      {"ResetQR", &ResetQR, {FrameId::Q, FrameId::R}, std::nullopt, true, true},
      {"ResetDefiniteness", &ResetDefiniteness, {}, ctl::lblDefiniteness, false, false},
      {"ResetSymmetry", &ResetSymmetry, {}, ctl::lblSymmetry, false, false},
      {"ResetEigenResults",
       &ResetEigenResults,
       {FrameId::Eigenvalues, FrameId::Eigenvectors},
       std::nullopt,
       true,
       true},
      {"ResetTranspose", &ResetTranspose, {FrameId::Transpose}, std::nullopt, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench t;
    t.PublishEverything();
    k.reset(t.core);

    for (FrameId f : k.slots) {
      t.ExpectSlotGone(f);
      // A list keeps the fixed "1" of its column display.
      const bool list = f == FrameId::Exchanges || f == FrameId::Eigenvalues;
      EXPECT_EQ(t.c(Info(f).colsDisplay).text, list ? "1" : "") << Info(f).colsDisplay;
    }
    for (int i = 2; i <= 18; ++i) {
      const FrameId f = FrameAt(i);
      // The slots of the reset itself were checked above; each other one must keep its flag, frame
      // and window, which catches a reset that reaches too far.
      if (std::find(k.slots.begin(), k.slots.end(), f) != k.slots.end()) continue;
      EXPECT_TRUE(t.core.wb.exists(f)) << "untouched " << Info(f).frameCaption;
      EXPECT_TRUE(t.c(Frame(f)).visible) << "untouched " << Info(f).frameCaption;
      EXPECT_NE(t.core.grids.Find(f), nullptr) << "untouched " << Info(f).frameCaption;
    }
    for (const ControlId label :
         {ctl::lblTraceOfA, ctl::lblDefiniteness, ctl::lblSymmetry, ctl::lblDeterminantOfA}) {
      // An empty optional equals no label, so a row without a label expects all four texts to
      // stay. The determinant is in no row and must stay throughout.
      const bool blanked = k.label == label;
      EXPECT_EQ(t.c(label).text.empty(), blanked) << label;
    }
    // Rows and columns are compared apart because of one row: ResetAdjoint sets the working rows
    // to 0 and leaves the columns at 3, while the resets marked for both clear the two.
    EXPECT_EQ(t.core.wb.workRows == 0, k.workRows);
    EXPECT_EQ(t.core.wb.workCols == 0, k.workDimensions);
    EXPECT_TRUE(t.core.wb.exists(FrameId::A)) << "A itself stays";
    // These resets ask nothing: the question belongs to the Reset buttons of A and B.
    EXPECT_TRUE(t.desktop.messages.empty());
  }
}

TEST_F(LifecycleTest, ScalarResetsClearValueTextAndFlags) {
  PublishEverything();
  ResetTrace(core);
  ResetDefiniteness(core);
  ResetSymmetry(core);
  // Value, text and flag are checked apart, since a reset that dropped the flag alone would leave
  // a stale number behind it.
  EXPECT_EQ(core.wb.trace.value, 0.0);
  EXPECT_FALSE(core.wb.trace.exists);
  EXPECT_EQ(core.wb.definiteness.text, "");
  EXPECT_FALSE(core.wb.definiteness.exists);
  EXPECT_EQ(core.wb.symmetry.text, "");
  EXPECT_FALSE(core.wb.symmetry.exists);
  EXPECT_FALSE(core.wb.symmetric);
  EXPECT_TRUE(core.wb.determinant.exists) << "the determinant has its own reset";
}

TEST(Lifecycle, ResetLUKeepsSavedFactorsOnlyWhileTheyAreSaved) {
  struct Case {
    bool saved;
    bool modeLU;  // OptSystem(1) selected
  };
  for (const Case& k :
       {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(k.saved ? "saved" : "not saved") +
                 (k.modeLU ? ", mode 1" : ", mode 0"));
    Bench t;
    t.PublishEverything();
    // PublishEverything fills savedL, savedU and savedMap in any case; this flag decides whether
    // they outlive the reset or go with it.
    t.core.wb.savedLU = k.saved;
    t.c(ctl::cmdSaveLU).enabled = k.saved;
    t.c(ctl::OptSystem(0)).checked = !k.modeLU;
    t.c(ctl::OptSystem(1)).checked = k.modeLU;
    // Counts other than 2, and buttons enabled, so that a panel put back to its start can be told
    // from one left alone.
    t.c(ctl::txtEquations).text = "3";
    t.c(ctl::txtUnknowns).text = "3";
    t.c(ctl::cmdCreateSystem).enabled = true;
    t.c(ctl::cmdRetrieveSystem).enabled = true;

    ResetLU(t.core);

    EXPECT_FALSE(t.core.wb.pivotingAllowed);
    EXPECT_EQ(t.core.wb.rowExchanges, 0);
    EXPECT_EQ(t.c(ctl::cmdSaveLU).enabled, k.saved);
    EXPECT_EQ(t.core.wb.savedL.empty(), !k.saved);
    EXPECT_EQ(t.core.wb.savedU.empty(), !k.saved);
    EXPECT_EQ(t.core.wb.savedMap.empty(), !k.saved);
    // Both conditions are needed: with factors not saved and mode 1, the counts return to 2 and
    // the two buttons go off; with saved factors, or in mode 0, the panel keeps its 3 by 3 and its
    // buttons.
    const bool panelBack = !k.saved && k.modeLU;
    EXPECT_EQ(t.c(ctl::txtEquations).text, panelBack ? "2" : "3");
    EXPECT_EQ(t.c(ctl::txtUnknowns).text, panelBack ? "2" : "3");
    EXPECT_EQ(t.c(ctl::cmdCreateSystem).enabled, !panelBack);
    EXPECT_EQ(t.c(ctl::cmdRetrieveSystem).enabled, !panelBack);
  }
}

TEST_F(LifecycleTest, ResetAKeepsSavedLUFactorsAndTheirButton) {
  PublishEverything();
  // With the mark set, the saved factors survive even the removal of A, although L and U
  // themselves go with it.
  core.wb.savedLU = true;
  c(ctl::cmdSaveLU).enabled = true;
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);
  EXPECT_TRUE(core.wb.savedLU);
  EXPECT_TRUE(c(ctl::cmdSaveLU).enabled);
  EXPECT_EQ(core.wb.savedL, Marked(3, 3, 1));
  EXPECT_EQ(core.wb.savedU, Marked(3, 3, 2));
  EXPECT_EQ(core.wb.savedMap, Rows({{2}, {1}, {3}}));
}

TEST_F(LifecycleTest, ResetEigenResultsEmptiesEverythingButTheFields) {
  PublishEverything();
  // Typed texts that differ from the numbers in eigenParameters: the reset must put the numbers to
  // 0 and leave the fields as the person typed them.
  c(ctl::txtError).text = ".01";
  c(ctl::txtMaxcy).text = "50";
  ResetEigenResults(core);
  const EigenResult& e = core.wb.eigen;
  EXPECT_EQ(e.order, 0);
  EXPECT_EQ(e.foundCount, 0);
  EXPECT_EQ(e.convergedCount, 0);
  EXPECT_TRUE(e.eigenvalues.empty());
  EXPECT_TRUE(e.positions.empty());
  EXPECT_TRUE(e.eigenvectors.empty());
  EXPECT_TRUE(e.statuses.empty());
  EXPECT_EQ(core.wb.eigenParameters.errorBound, 0.0);
  EXPECT_EQ(core.wb.eigenParameters.cycleLimit, 0);
  EXPECT_EQ(core.wb.eigenParameters.shiftCriterion, 0.0);
  EXPECT_EQ(core.wb.eigenParameters.additionalShift, 0.0);
  EXPECT_EQ(c(ctl::txtError).text, ".01");
  EXPECT_EQ(c(ctl::txtMaxcy).text, "50");
  EXPECT_EQ(c(ctl::txtErs).text, ".1");
  EXPECT_EQ(c(ctl::txtPert).text, ".001");
}

TEST_F(LifecycleTest, AResetOfAnAbsentResultCreatesNoWindow) {
  // A alone gets a window here. The reset of A also concerns results that do not exist, and a Find
  // that returns null for each frame afterwards shows that no window was made just to be emptied.
  CreateA("2", "2");
  desktop.answers.push_back(Answer::Yes);
  cmdResetA_Click(core);
  for (int i = 0; i < kFrameCount; ++i) {
    EXPECT_EQ(core.grids.Find(FrameAt(i)), nullptr) << Info(FrameAt(i)).window;
  }
  EXPECT_EQ(core.wb.eigen.foundCount, 0);
}

// ---- Exchange -------------------------------------------------------------------

TEST_F(LifecycleTest, ExchangeSwapsAAndBAndKeepsResults) {
  // Two shapes that are each other's transpose, so that counts left unswapped in the boxes would
  // show.
  CreateA("2", "3");
  CreateB("3", "2");
  // Written past the grids, whose cells are still blank, so the exchange has to bring both grids
  // in line with the entries.
  core.wb.A() = Marked(2, 3, 100);
  core.wb.B() = Marked(3, 2, 200);
  core.grids.Get(FrameId::A).editorVisible = true;
  core.grids.Get(FrameId::B).editorVisible = true;
  // Hidden beforehand: the exchange must show both windows, yet raise only once.
  core.grids.Get(FrameId::B).window.Hide();
  // A result stays after the exchange, even though the A it was published beside is now B.
  Publish(FrameId::Transpose, Marked(3, 2, 100));
  core.wb.determinant = {5.0, true};
  c(ctl::lblDeterminantOfA).text = " 5";
  desktop.raises = 0;

  cmdExchangeAandB_Click(core);

  EXPECT_EQ(core.wb.A(), Marked(3, 2, 200));
  EXPECT_EQ(core.wb.B(), Marked(2, 3, 100));
  EXPECT_EQ(c(ctl::txtRowsA).text, "3");
  EXPECT_EQ(c(ctl::txtColsA).text, "2");
  EXPECT_EQ(c(ctl::txtRowsB).text, "2");
  EXPECT_EQ(c(ctl::txtColsB).text, "3");
  ExpectPanel(FrameId::A, true);
  ExpectPanel(FrameId::B, true);
  EXPECT_TRUE(c(ctl::cmdExchangeAandB).enabled);
  for (FrameId f : {FrameId::A, FrameId::B}) {
    const GridWindow* w = core.grids.Find(f);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->editorVisible);
    EXPECT_TRUE(w->window.visible);
  }
  ExpectGridShows(FrameId::A, Marked(3, 2, 200));
  ExpectGridShows(FrameId::B, Marked(2, 3, 100));
  EXPECT_EQ(desktop.raises, 1);
  EXPECT_TRUE(desktop.messages.empty());

  EXPECT_EQ(core.wb.slot(FrameId::Transpose).data, Marked(3, 2, 100)) << "results stay";
  EXPECT_TRUE(c(Frame(FrameId::Transpose)).visible);
  EXPECT_EQ(c(ctl::lblDeterminantOfA).text, " 5");
  EXPECT_TRUE(core.wb.determinant.exists);
}

// ---- Copies into A and B --------------------------------------------------------

struct CopyCase {
  // The number of the source frame, a plain int because the copy handlers take one. publish sets
  // the source up on a new Bench, and expected is what must arrive in the target.
  int f;
  std::function<void(Bench&)> publish;
  Matrix expected;
};

std::vector<CopyCase> CopyCases() {
  std::vector<CopyCase> cases;
  auto matrixSlot = [&cases](FrameId f, std::int32_t rows, std::int32_t cols) {
    const double base = 100.0 * Index(f);
    // The stored function runs after this one has returned, so it holds its values by copy; the
    // reference to cases is used just while the list is built.
    cases.push_back({Index(f),
                     [f, rows, cols, base](Bench& t) { t.Publish(f, Marked(rows, cols, base)); },
                     Marked(rows, cols, base)});
  };
  cases.push_back({0,
                   [](Bench& t) {
                     // Create gives the panel, window and flag; the entries are then replaced,
                     // since zeros would not show whether anything was copied.
                     t.CreateA("2", "3");
                     t.core.wb.A() = Marked(2, 3, 0);
                   },
                   Marked(2, 3, 0)});
  cases.push_back({1,
                   [](Bench& t) {
                     t.CreateB("3", "1");
                     t.core.wb.B() = Marked(3, 1, 10);
                   },
                   Marked(3, 1, 10)});
  // Shapes vary and include a 1 by 1 and several that are not square, so that a copy with rows and
  // columns mixed up does not pass by chance.
  matrixSlot(FrameId::Sum, 2, 2);
  matrixSlot(FrameId::Difference, 2, 3);
  matrixSlot(FrameId::Product, 3, 4);
  matrixSlot(FrameId::L, 3, 3);
  matrixSlot(FrameId::U, 3, 2);
  matrixSlot(FrameId::Q, 4, 2);
  matrixSlot(FrameId::R, 2, 2);
  matrixSlot(FrameId::Inverse, 1, 1);
  matrixSlot(FrameId::Adjoint, 2, 2);
  matrixSlot(FrameId::Transpose, 3, 2);
  cases.push_back({12, [](Bench& t) { t.PublishEigen(3, 2); }, Marked(3, 2, 800)});
  // Three of four eigenvalues found: the fourth place of the list does not come along.
  cases.push_back({13, [](Bench& t) { t.PublishEigen(4, 3); }, Rows({{911}, {921}, {931}})});
  cases.push_back({14,
                   [](Bench& t) {
                     t.Publish(FrameId::Solution, Rows({{1.5}, {-2}}));
                   },
                   Rows({{1.5}, {-2}})});
  matrixSlot(FrameId::Created, 2, 5);
  matrixSlot(FrameId::Permutation, 3, 3);
  cases.push_back({17,
                   [](Bench& t) {
                     t.Publish(FrameId::Exchanges, Rows({{3}, {1}, {2}}));
                   },
                   Rows({{3}, {1}, {2}})});
  return cases;
}

TEST(Lifecycle, CopiesBringEverySlotIntoAAndB) {
  for (FrameId target : {FrameId::A, FrameId::B}) {
    const bool intoA = target == FrameId::A;
    for (const CopyCase& k : CopyCases()) {
      if (k.f == Index(target)) continue;  // no "==>A" in frame 0, no "==>B" in frame 1
      SCOPED_TRACE(std::string(intoA ? "==>A" : "==>B") + " of frame " + std::to_string(k.f));
      Bench t;
      k.publish(t);
      // Results computed from the old A stay where they are.
      t.core.wb.determinant = {2.0, true};
      t.c(ctl::lblDeterminantOfA).text = " 2";
      // Copied before the handler runs, to be compared with the source afterwards; a handler that
      // moved the entries out would not leave them equal.
      const Matrix source = t.SourceOf(FrameAt(k.f));
      t.desktop.raises = 0;

      if (intoA)
        cmdIntoA_Click(t.core, k.f);
      else
        cmdIntoB_Click(t.core, k.f);

      EXPECT_TRUE(t.desktop.messages.empty());
      EXPECT_EQ(t.core.wb.slot(target).data, k.expected);
      t.ExpectPanel(target, true);
      t.ExpectGridShows(target, k.expected);
      const GridWindow* w = t.core.grids.Find(target);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->window.visible);
      EXPECT_EQ(t.desktop.raises, 1);
      EXPECT_EQ(t.SourceOf(FrameAt(k.f)), source) << "the source keeps its values";
      EXPECT_TRUE(t.core.wb.exists(FrameAt(k.f)));
      EXPECT_TRUE(t.core.wb.determinant.exists);
      EXPECT_EQ(t.c(ctl::lblDeterminantOfA).text, " 2");
    }
  }
}

TEST_F(LifecycleTest, CopyOverAPresentMatrixReplacesItAndItsShape) {
  // Neither count of the old 1 by 4 matches the product's 3 by 2, so a copy that kept a part of
  // the old shape would fail.
  CreateA("1", "4");
  Publish(FrameId::Product, Marked(3, 2, 40));
  cmdIntoA_Click(core, Index(FrameId::Product));
  EXPECT_EQ(core.wb.A(), Marked(3, 2, 40));
  ExpectGridShows(FrameId::A, Marked(3, 2, 40));
  EXPECT_EQ(core.wb.slot(FrameId::Product).data, Marked(3, 2, 40));
  // The copy owns its entries: editing A leaves the product alone.
  core.wb.A()(1, 1) = -1;
  // 40 + 10 + 1, the mark at (1, 1), and not the -1 written to A.
  EXPECT_EQ(core.wb.slot(FrameId::Product).data(1, 1), 51);
}

TEST_F(LifecycleTest, AStaleEigenRunLeavesNothingToCopy) {
  CreateA("2", "2");
  PublishEigen(3, 2);
  core.wb.eigen.foundCount = 0;  // a later run found none; the frames stay up
  for (int f : {12, 13}) {
    SCOPED_TRACE(f);
    desktop.messages.clear();
    cmdIntoA_Click(core, f);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].caption, "Matrivo");
    EXPECT_EQ(desktop.messages[0].text,
              "\"" + std::string(Info(FrameAt(f)).frameCaption) +
                  "\" holds no entries: there is nothing to copy into A.");
    EXPECT_EQ(core.wb.A(), Matrix(2, 2));
  }
}

TEST_F(LifecycleTest, CopyButtonsThatDoNotExistDoNothing) {
  CreateA("2", "2");
  CreateB("3", "3");
  desktop.raises = 0;
  // 0 is A itself, which has no ==>A; -1, 18 and 19 have no copy button at all. The handlers must
  // drop such numbers before they use them as an index.
  for (int f : {-1, 0, 18, 19}) cmdIntoA_Click(core, f);
  for (int f : {-1, 1, 18, 19}) cmdIntoB_Click(core, f);
  cmdIntoA_Click(core, Index(FrameId::Sum));  // no sum yet: its frame is hidden
  // Neither a change, a raise nor a message: such a call is ignored, unlike the copy of an empty
  // eigen result, which is refused with a message.
  EXPECT_EQ(core.wb.A(), Matrix(2, 2));
  EXPECT_EQ(core.wb.B(), Matrix(3, 3));
  EXPECT_EQ(desktop.raises, 0);
  EXPECT_TRUE(desktop.messages.empty());
}

// ---- The editor of a replaced matrix -----------------------------------------------

// A handler that gives a grid a new matrix hides that grid's editor itself, whatever
// the window system sends or fails to send before: the half-typed text of the old
// matrix is never committed into the new one.
TEST(Lifecycle, AReplacedMatrixTakesNoTextFromTheEditorOfTheOldOne) {
  struct Case {
    const char* name;
    FrameId target;
    std::function<void(Bench&)> handler;
    Matrix expected;  // the target afterwards
  };
  // The exchange has two rows because just the target is compared: the other slot then holds the
  // matrix that was being typed into.
  const Case cases[] = {
      {"==>A", FrameId::A, [](Bench& t) { cmdIntoA_Click(t.core, Index(FrameId::B)); }, Marked(3, 2, 200)},
      {"==>B", FrameId::B, [](Bench& t) { cmdIntoB_Click(t.core, Index(FrameId::A)); }, Marked(2, 3, 100)},
      {"A <==> B (A)", FrameId::A, [](Bench& t) { cmdExchangeAandB_Click(t.core); }, Marked(3, 2, 200)},
      {"A <==> B (B)", FrameId::B, [](Bench& t) { cmdExchangeAandB_Click(t.core); }, Marked(2, 3, 100)},
      {"Clear A", FrameId::A, [](Bench& t) { cmdClearA_Click(t.core); }, Matrix(2, 3)},
      {"Clear B", FrameId::B, [](Bench& t) { cmdClearB_Click(t.core); }, Matrix(3, 2)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench t;
    t.CreateA("2", "3");
    t.CreateB("3", "2");
    t.core.wb.A() = Marked(2, 3, 100);
    t.core.wb.B() = Marked(3, 2, 200);
    // The marks went into the slots directly; this brings the grids in line before the editor
    // opens on them.
    FillGrid(t.core, FrameId::A);
    FillGrid(t.core, FrameId::B);
    // The person is typing into the target's cell (1, 1), and no deactivation follows.
    MSFlexGrid_Click(t.core, k.target, 1, 1);
    ASSERT_TRUE(t.core.grids.Get(k.target).editorVisible);
    txtDataEntry_Change(t.core, k.target, "99");

    k.handler(t);

    EXPECT_FALSE(t.core.grids.Get(k.target).editorVisible);
    // The editor's next commit, from a key or a click that reaches it late.
    CommitCellEdit(t.core, k.target);
    // This call and the commit before it must find no open editor and write nothing. Were one to
    // commit, cell (1, 1) would show 99 instead of its own entry, such as 211 after ==>A.
    MoveCellEditor(t.core, k.target, kKeyRight);
    EXPECT_EQ(t.core.wb.slot(k.target).data, k.expected);
    t.ExpectGridShows(k.target, k.expected);
  }
}

// ---- Frame set-ups ----------------------------------------------------------------

TEST_F(LifecycleTest, ResultFrameSetUpsShapeTheirGridAndShowTheirFrame) {
  using enum FrameId;
  for (FrameId f :
       {Sum, Difference, Product, L, U, Q, R, Inverse, Adjoint, Transpose, Permutation}) {
    SCOPED_TRACE(Info(f).frameCaption);
    // The data comes first, as the set-up takes the grid's shape from the slot: 2 by 3 entries
    // give 3 by 4 cells with the headers.
    core.wb.slot(f).data = Marked(2, 3, 0);
    SetUpFrame(core, f);
    EXPECT_TRUE(c(Frame(f)).visible);
    const GridWindow* w = core.grids.Find(f);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->window.visible) << "created hidden";
    EXPECT_EQ(w->window.showCount, 0u);
    EXPECT_EQ(w->grid.rows(), 3);
    EXPECT_EQ(w->grid.cols(), 4);
    EXPECT_EQ(w->grid.CellText(0, 3), "3");
    EXPECT_EQ(w->grid.CellText(1, 1), "") << "the set-up fills no data cell";
    EXPECT_TRUE(core.wb.exists(f)) << "every frame set-up marks its slot present";
  }
}

// The table's reset of each frame empties that frame's slot, and with it only the
// slots of the same result.
TEST(Lifecycle, EachFrameResetOfTheTableEmptiesItsOwnSlot) {
  using enum FrameId;
  const std::vector<std::vector<FrameId>> results = {
      {A}, {B}, {Sum}, {Difference}, {Product}, {L, U, Permutation, Exchanges}, {Q, R},
      {Inverse}, {Adjoint}, {Transpose}, {Eigenvalues, Eigenvectors}, {Solution, System},
      {Created}};
  // Each frame of a group is reset in turn on a new Bench and must bring down its whole group:
  // resetting U also takes L, the permutation and the exchange map. Frames outside the group must
  // stay.
  for (const std::vector<FrameId>& result : results) {
    for (FrameId f : result) {
      SCOPED_TRACE(Info(f).frameCaption);
      Bench t;
      t.PublishEverything();
      // Resetting frame A here removes A alone; removing the results that came from it is the work
      // of cmdResetA_Click.
      ResetFrame(t.core, f);
      for (int i = 0; i < kFrameCount; ++i) {
        const FrameId g = FrameAt(i);
        const bool gone = std::find(result.begin(), result.end(), g) != result.end();
        EXPECT_EQ(t.core.wb.exists(g), !gone) << Info(g).frameCaption;
        EXPECT_EQ(t.core.grids.Find(g) == nullptr, gone) << Info(g).frameCaption;
      }
    }
  }
}

TEST_F(LifecycleTest, CreatedFrameSetUpEnablesItsButtons) {
  core.wb.slot(FrameId::Created).data = Matrix(3, 3);
  SetUpFrame(core, FrameId::Created);
  EXPECT_TRUE(core.wb.exists(FrameId::Created));
  for (const ControlId b : {ctl::cmdPrint(15), ctl::cmdShow(15), ctl::cmdSave(15),
                            ctl::cmdIntoA(15), ctl::cmdIntoB(15)}) {
    EXPECT_TRUE(c(b).enabled) << b;
  }
  const GridWindow* w = core.grids.Find(FrameId::Created);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->window.visible);
  EXPECT_EQ(w->grid.rows(), 4);
  EXPECT_TRUE(c(Frame(FrameId::Created)).visible);
}

TEST_F(LifecycleTest, ExchangeMapSetUpSetsItsFlagAndOneColumn) {
  core.wb.slot(FrameId::Exchanges).data = Rows({{2}, {1}, {3}});
  SetUpFrame(core, FrameId::Exchanges);
  EXPECT_TRUE(core.wb.exists(FrameId::Exchanges));
  EXPECT_TRUE(c(Frame(FrameId::Exchanges)).visible);
  const GridWindow* w = core.grids.Find(FrameId::Exchanges);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->window.visible);
  // The list has no header row or column: three entries give three rows and one column, where a
  // matrix of that size would have four and two.
  EXPECT_EQ(w->grid.rows(), 3);
  EXPECT_EQ(w->grid.cols(), 1);
  EXPECT_FALSE(core.wb.exists(FrameId::L)) << "the map has a flag of its own";
}

}  // namespace
}  // namespace mxb
