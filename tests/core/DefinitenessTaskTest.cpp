/*
 * These tests run the definiteness task on matrix A and check its three outputs: the class in the
 * label and workbench, the symmetry result found on the way, and a block in the results log. The
 * block gives the smallest pivot overall, then one line per leading submatrix with its smallest
 * pivot and its determinant, and ends with a ruler. A matrix that is not symmetric or an
 * arithmetic fault ends the task with a message, and the earlier class and log stay.
 */
#include "core/tasks/Definiteness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Publish.h"
#include "core/ResultsLog.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// One table line: the pivot text padded to 30 characters, then the minor.
std::string Line(const std::string& pivot, const std::string& minor) {
  // The pivot text may have at most 30 characters, because the subtraction is unsigned. "3E-20"
  // has 5 and is followed by 25 spaces.
  return pivot + std::string(30 - pivot.size(), ' ') + minor;
}

// The second title starts after 30 characters, the same column at which Line puts the minors.
const char* const kHeading = "SMALLEST PIVOTS (ABS.VAL.):   DETERMINANTS:";

struct DefinitenessTask : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  void Run(const Matrix& a) {
    PublishMatrix(core, FrameId::A, a, {.showWindow = false});
    cmdTask_Click(core, Task::Definiteness);
  }
};

TEST_F(DefinitenessTask, WritesTheClassAndTheLogBlock) {
  struct Case {
    const char* name;
    Matrix a;
    const char* text;
    std::vector<std::string> lines;
  };
  // In "exchange" the leading minors are 1 and 1*1 - 2*2 = -3. Elimination of the full matrix
  // takes 2 as its first pivot and leaves 2 - 0.5*1 = 1.5, the smaller of the two. The smallest
  // pivot overall is still the 1 of the first submatrix.
  const Case cases[] = {
      {"identity", Rows({{1, 0}, {0, 1}}), "Positive definite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=1", kHeading, Line("1", "1"), Line("1", "1")}},
      {"exchange", Rows({{1, 2}, {2, 1}}), "Indefinite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=1", kHeading, Line("1", "1"),
        "1.5" + std::string(27, ' ') + "-3"}},
      {"minus identity", Rows({{-1, 0}, {0, -1}}), "Negative definite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=1", kHeading, Line("1", "-1"), Line("1", "1")}},
      {"negative semidefinite", Rows({{-1, 0}, {0, 0}}), "Negative Semidefinite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=0", kHeading, Line("1", "-1"), Line("0", "0")}},
      {"one line", Rows({{0.5}}), "Positive definite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=0.5", kHeading, Line("0.5", "0.5")}},
      {"long texts", Rows({{1.0 / 3.0, 0}, {0, 3e-20}}), "Positive definite",
       {"SMALLEST (OVERALL) PIVOT (ABS. VALUE)=3E-20", kHeading,
        Line("0.333333333333333", "0.333333333333333"),
        Line("3E-20", "1E-20")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeDesktop d;
    Core fresh(d);
    PublishMatrix(fresh, FrameId::A, c.a, {.showWindow = false});
    // A line already in the log shows that the task appends its block and does not replace what
    // was there.
    fresh.results.lines.push_back("earlier line");
    cmdTask_Click(fresh, Task::Definiteness);

    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(d.beeps, 1);
    EXPECT_EQ(fresh.main[ctl::lblDefiniteness].text, c.text);
    EXPECT_EQ(fresh.wb.definiteness.text, c.text);
    EXPECT_TRUE(fresh.wb.definiteness.exists);
    // The task settles symmetry as well, so that label and flag change without a separate symmetry
    // run.
    EXPECT_EQ(fresh.main[ctl::lblSymmetry].text, "Yes");
    EXPECT_TRUE(fresh.wb.symmetric);

    std::vector<std::string> expected{"earlier line"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.emplace_back(RulerLine());
    EXPECT_EQ(fresh.results.lines, expected);
    EXPECT_TRUE(fresh.results.window.visible);
    EXPECT_TRUE(fresh.main[ctl::cmdShowResults].enabled);
  }
}

TEST_F(DefinitenessTask, AnUnsymmetricMatrixIsRefused) {
  Run(Rows({{1, 0}, {0, 1}}));
  const std::size_t logged = core.results.lines.size();
  // The refusal still records the symmetry finding, which is a valid result of its own; the class,
  // the log and the beep count stay at the first run's values.
  Run(Rows({{1, 2}, {3, 4}}));
  EXPECT_EQ(desktop.lastText(), "Matrix A is not symmetric.");
  EXPECT_EQ(desktop.messages.back().icon, MessageIcon::Critical);
  EXPECT_EQ(core.main[ctl::lblSymmetry].text, "No");
  EXPECT_FALSE(core.wb.symmetric);
  EXPECT_TRUE(core.wb.symmetry.exists);
  EXPECT_EQ(core.main[ctl::lblDefiniteness].text, "Positive definite") << "the earlier result";
  EXPECT_EQ(core.results.lines.size(), logged);
  EXPECT_EQ(desktop.beeps, 1);
}

TEST_F(DefinitenessTask, AFaultWritesNoLineAndKeepsTheEarlierResult) {
  Run(Rows({{-1}}));
  ASSERT_EQ(core.main[ctl::lblDefiniteness].text, "Negative definite");
  const std::vector<std::string> logged = core.results.lines;
  // Both entries fit a double, but the determinant would be 1e400, which does not.
  Run(Rows({{1e200, 0}, {0, 1e200}}));
  EXPECT_EQ(desktop.lastText(),
            "Definiteness of A could not be computed: the arithmetic met overflow. The "
            "previous result is kept.");
  EXPECT_EQ(core.main[ctl::lblDefiniteness].text, "Negative definite");
  EXPECT_EQ(core.results.lines, logged);
  // The single beep belongs to the first run; the failed one makes no sound.
  EXPECT_EQ(desktop.beeps, 1);
}

}  // namespace
}  // namespace mxb
