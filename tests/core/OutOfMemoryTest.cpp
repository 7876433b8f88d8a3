// Running out of memory in the middle of a handler: the handler says so and leaves
// the workbench exactly as it was. Memory runs out at the first sizeable allocation
// of the handler, then at the second, and so on, until the handler gets all it needs.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "core/Lifecycle.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "support/AllocationFailure.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

// Everything a person could see or a later step could read: every control, the
// flags, the numbers of every slot, every grid window with its editor and cells.
std::string Describe(const Core& core, const test::FakeDesktop& desktop) {
  std::ostringstream out;
  for (const auto& [name, c] : core.main.all()) {
    out << name << '|' << c.text << '|' << c.toolTip << '|' << c.enabled << c.visible << c.checked << '\n';
  }
  for (bool present : core.wb.present) out << present;
  out << '\n';
  for (int i = 0; i < kFrameCount; ++i) {
    const FrameId f = FrameAt(i);
    const ResultSlot& s = core.wb.slot(f);
    out << "slot " << i << ' ' << s.rows() << 'x' << s.cols() << ' ' << s.wide << ':';
    for (std::int32_t r = 1; r <= s.rows(); ++r) {
      for (std::int32_t c = 1; c <= s.cols(); ++c) out << ' ' << WideText(s.data(r, c));
    }
    out << '\n';
    const GridWindow* w = core.grids.Find(f);
    if (w == nullptr) continue;
    const GridState& g = w->grid;
    out << "window " << w->instance << ' ' << w->window.visible << ' ' << w->window.showCount << ' '
        << w->editorVisible << '[' << w->editorText << "] " << w->editorRow << ',' << w->editorCol << ' '
        << g.rows() << 'x' << g.cols() << ' ' << g.fixedRows << g.fixedCols << ' ' << g.currentRow << ','
        << g.currentCol << ':';
    for (std::int32_t c = 0; c < g.cols(); ++c) out << ' ' << g.ColumnWidth(c);
    for (std::int32_t r = 0; r < g.rows(); ++r) {
      for (std::int32_t c = 0; c < g.cols(); ++c) out << '|' << g.CellText(r, c);
    }
    out << '\n';
  }
  out << "raises " << desktop.raises << '\n';
  return out.str();
}

struct Bench {
  test::FakeDesktop desktop;
  Core core{desktop};

  Bench() { ComputeColumnWidths(core.wb, 1275); }

  void TypeCounts(FrameId f, std::int32_t rows, std::int32_t cols) {
    const bool a = f == FrameId::A;
    core.main[a ? ctl::txtRowsA : ctl::txtRowsB].text = IntegerText(rows);
    core.main[a ? ctl::txtColsA : ctl::txtColsB].text = IntegerText(cols);
  }
  void Create(FrameId f, std::int32_t rows, std::int32_t cols) {
    TypeCounts(f, rows, cols);
    f == FrameId::A ? cmdCreateA_Click(core) : cmdCreateB_Click(core);
  }
  // A present matrix with entries in its grid, and its editor open with a typed text.
  void Typed(FrameId f, std::int32_t rows, std::int32_t cols) {
    Create(f, rows, cols);
    Matrix m(rows, cols);
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = 0.5 * i - j;
    }
    core.wb.slot(f).data = std::move(m);
    FillGrid(core, f);
    OpenCellEditor(core, f);
    txtDataEntry_Change(core, f, "12");
  }
};

TEST(OutOfMemory, EveryHandlerThatAllocatesFinishesOrLeavesEverythingAsItWas) {
  struct Case {
    const char* name;  // as the message names it
    std::function<void(Bench&)> before;
    std::function<void(Bench&)> handler;
  };
  // The shapes are large enough that a grid's header texts, the only texts a grid
  // keeps for a matrix, need more than a kilobyte.
  const Case cases[] = {
      {"Create A", [](Bench& t) { t.TypeCounts(FrameId::A, 200, 200); },
       [](Bench& t) { cmdCreateA_Click(t.core); }},
      {"Create B",
       [](Bench& t) {
         t.Typed(FrameId::A, 200, 200);
         t.TypeCounts(FrameId::B, 200, 240);
       },
       [](Bench& t) { cmdCreateB_Click(t.core); }},
      {"Clear A", [](Bench& t) { t.Typed(FrameId::A, 200, 200); }, [](Bench& t) { cmdClearA_Click(t.core); }},
      {"A <==> B",
       [](Bench& t) {
         t.Typed(FrameId::A, 200, 200);
         t.Typed(FrameId::B, 150, 240);
       },
       [](Bench& t) { cmdExchangeAandB_Click(t.core); }},
      {"==>A",
       [](Bench& t) {
         t.Typed(FrameId::A, 200, 200);
         Matrix product(240, 150);
         product(240, 150) = 7.0;
         PublishMatrix(t.core, FrameId::Product, std::move(product));
       },
       [](Bench& t) { cmdIntoA_Click(t.core, Index(FrameId::Product)); }},
      {"==>B", [](Bench& t) { t.Typed(FrameId::A, 200, 200); },
       [](Bench& t) { cmdIntoB_Click(t.core, Index(FrameId::A)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string message = std::string(k.name) +
                                " could not be completed: the matrix is too large for the memory "
                                "available. The workbench is as it was.";
    // Memory runs out at the first sizeable allocation, then the second, ... until the
    // handler needs no more than it gets.
    long failures = 0;
    for (long from = 0;; ++from) {
      ASSERT_LT(from, 1000) << "the handler never finished";
      Bench t;
      k.before(t);
      t.desktop.messages.clear();
      const std::string before = Describe(t.core, t.desktop);
      {
        // Names and message texts stay below the kilobyte; matrices and grids do not.
        test::FailLargeAllocations out(1024, static_cast<std::size_t>(from));
        k.handler(t);
      }
      if (t.desktop.messages.empty()) break;  // it had all the memory it needed
      ++failures;
      SCOPED_TRACE(from);
      ASSERT_EQ(t.desktop.messages.size(), 1u);
      EXPECT_EQ(t.desktop.messages[0].text, message);
      EXPECT_EQ(t.desktop.messages[0].icon, MessageIcon::Critical);
      ASSERT_EQ(Describe(t.core, t.desktop), before);
    }
    EXPECT_GE(failures, 2) << "the matrix and its grid both allocate";
  }
}

}  // namespace
}  // namespace mxb
