/*
 * Checks the results log, whose lines live apart from the window that shows them: lines can be
 * appended before the window exists, and they survive hiding. Writers add blocks that end with a
 * ruler line, and only clearing removes them. The Show Results button is enabled by a separate
 * call, not by appending or showing.
 */
#include "core/ResultsLog.h"

#include <gtest/gtest.h>

#include "core/Core.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

class ResultsLogTest : public ::testing::Test {
 protected:
  test::FakeDesktop desktop;
  Core core{desktop};
  // Refers into core, so checks see the current log without fetching it again; it has to be
  // declared after core.
  const ResultsLog& log = core.results;
};

TEST(RulerLine, IsEightyEmDashesAndNothingElse) {
  const std::string_view ruler = RulerLine();
  // An em dash takes three bytes in UTF-8, which makes 240 bytes for 80 dashes and lets the loop
  // step from one code point to the next.
  ASSERT_EQ(ruler.size(), 80u * 3u);
  for (std::size_t i = 0; i < ruler.size(); i += 3) {
    EXPECT_EQ(ruler.substr(i, 3), "\xE2\x80\x94") << "at code point " << i / 3;
  }
}

TEST_F(ResultsLogTest, WindowDoesNotExistUntilFirstShown) {
  EXPECT_FALSE(log.created);
  EXPECT_FALSE(log.window.visible);
  AppendLine(core, "ERROR:");
  EXPECT_FALSE(log.created) << "appending alone creates no window";

  ShowResults(core);
  EXPECT_TRUE(log.created);
  EXPECT_TRUE(log.window.visible);
  const auto shows = log.window.showCount;
  ShowResults(core);
  EXPECT_EQ(log.window.showCount, shows + 1) << "every show brings the window to the front again";
}

TEST_F(ResultsLogTest, BlocksFollowEachOtherAndEachEndsWithTheRuler) {
  // Two runs of a writer: lines, an empty line, the ruler.
  for (const char* value : {"EVL(1)=2", "EVL(1)=3"}) {
    ShowResults(core);
    AppendLine(core, "EIGENVALUES FOUND:");
    AppendLine(core, value);
    AppendLine(core, "");
    AppendRulerLine(core);
  }
  const std::vector<std::string> expected = {
      "EIGENVALUES FOUND:", "EVL(1)=2", "", std::string(RulerLine()),
      "EIGENVALUES FOUND:", "EVL(1)=3", "", std::string(RulerLine())};
  EXPECT_EQ(log.lines, expected);
}

TEST_F(ResultsLogTest, ClearEmptiesTheLogAndTheNextBlockStartsAtTheTop) {
  ShowResults(core);
  AppendLine(core, "ERROR:");
  AppendRulerLine(core);
  const auto clears = log.clearCount;

  cmdClearResults_Click(core);
  EXPECT_TRUE(log.lines.empty());
  // Once new lines follow, the list alone no longer tells that it was emptied; the counter does.
  EXPECT_EQ(log.clearCount, clears + 1) << "the window must learn that it has to start afresh";
  EXPECT_TRUE(log.window.visible) << "Clear leaves the window where it is";

  AppendLine(core, "ERROR:");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ERROR:");
}

TEST_F(ResultsLogTest, CloseHidesTheWindowAndKeepsItsLines) {
  struct Case {
    CloseOrigin origin;
    bool refused;
  };
  // Closing by the user is refused, yet the window is hidden; closing by the program is let
  // through. The lines stay in both cases.
  for (const Case c : {Case{CloseOrigin::User, true}, Case{CloseOrigin::Program, false}}) {
    SCOPED_TRACE(c.origin == CloseOrigin::User ? "close box" : "closed by the program");
    ShowResults(core);
    AppendLine(core, "line");
    // A copy, since log.lines is the live list and comparing it with itself would prove nothing.
    const auto lines = log.lines;

    EXPECT_EQ(frmResults_QueryUnload(core, c.origin), c.refused);
    EXPECT_FALSE(log.window.visible);
    EXPECT_TRUE(log.created) << "a hidden window still exists";
    EXPECT_EQ(log.lines, lines);

    cmdShowResults_Click(core);
    EXPECT_TRUE(log.window.visible);
    EXPECT_EQ(log.lines, lines);
  }
}

TEST_F(ResultsLogTest, ShowResultsButtonStaysDisabledUntilAWriterEnablesIt) {
  EXPECT_FALSE(core.main[ctl::cmdShowResults].enabled);
  ShowResults(core);
  AppendRulerLine(core);
  EXPECT_FALSE(core.main[ctl::cmdShowResults].enabled) << "only the writers enable it";

  EnableShowResults(core);
  EXPECT_TRUE(core.main[ctl::cmdShowResults].enabled);
  ClearLog(core);
  frmResults_QueryUnload(core, CloseOrigin::User);
  EXPECT_TRUE(core.main[ctl::cmdShowResults].enabled) << "nothing disables it again";
}

}  // namespace
}  // namespace mxb
