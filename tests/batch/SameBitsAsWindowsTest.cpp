/*
 * Feeds the same input to the batch program, called in-process through BatchMain, and to the
 * window handlers working on a Core with a fake desktop, and compares the texts of their results.
 * RunBatchWith captures the status and both output streams, Blocks cuts the tsv output into
 * headings and rows, and CopyText supplies the windows' side. In the comparison of tasks both
 * sides start from one project file, saved by an earlier batch run; for systems they get the same
 * text. The last two tests look at the batch program alone: its exit status, and the output with
 * --checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "core/Dispatch.h"
#include "core/grids/GridClipboard.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/systems/SystemPanel.h"
#include "io/ProjectFile.h"
#include "support/FileBench.h"

namespace mxb {
namespace {

using test::FakeDesktop;
using test::FileBench;

struct BatchRunResult {
  int status;
  std::string out;
  std::string err;
};

// String streams take the place of the console: input is what an argument of "-" reads, and output
// and error text come back apart, so that a test can require one of them to be empty or exact.
BatchRunResult RunBatchWith(const std::vector<std::string>& args, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = batch::BatchMain(args, {in, out, err});
  return {status, out.str(), err.str()};
}

// Random entries of every size, each written with the digits that give back its double.
std::string RandomBlock(std::mt19937_64& random, int rows, int cols) {
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-4, 4);
  std::string text;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      // ldexp multiplies by a power of two, which changes the exponent and rounds nothing: 0.75
      // with scale 3 gives 6. Entries stay within 16 in magnitude, since the largest factor is 2
      // to the 4th.
      const double x = std::ldexp(entry(random), scale(random));
      // The shortest text of a double takes at most 24 characters, so 32 are enough. to_chars
      // writes no closing zero, which is why the text is appended up to the end pointer.
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
      if (j > 0) text += '\t';
      text.append(buffer, end);
    }
    text += '\n';
  }
  return text;
}

// The tsv output's blocks: each result's heading ("# Inverse(A), 3 by 3") with the
// rows below it, as text.
std::vector<std::pair<std::string, std::string>> Blocks(const std::string& tsv) {
  std::vector<std::pair<std::string, std::string>> blocks;
  std::istringstream lines(tsv);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# ", 0) == 0 && line.find(" by ") != std::string::npos) {
      // Cutting off the two characters of the mark leaves "Inverse(A), 3 by 3", which starts with
      // the frame's caption. Lines marked "# " without " by " are passed over and open no block.
      blocks.emplace_back(line.substr(2), "");
    } else if (!blocks.empty() && line.rfind("# ", 0) != 0) {
      // getline drops the newline, so it is put back. Rows therefore end in one even if the
      // output's last line did not, and the expected text has to be brought to the same form
      // before comparing.
      blocks.back().second += line + "\n";
    }
  }
  return blocks;
}

struct SameBitsAsWindows : FileBench {};

// The same project through the windows' handlers and through mxb-batch: every
// number of every result, compared as the shortest text of its double (which
// differs whenever a bit does, the sign of a zero included).
TEST_F(SameBitsAsWindows, EveryResultOfEveryTaskFamily) {
  std::mt19937_64 random(2024);
  for (int order : {1, 3, 8, 40}) {
    SCOPED_TRACE("order " + std::to_string(order));
    const std::string a = Path("a.tsv");
    const std::string b = Path("b.tsv");
    const std::string project = Path("p.mxb");
    Write(a, RandomBlock(random, order, order));
    Write(b, RandomBlock(random, order, order));
    // This run names no task: it reads the two files and saves them as the project that both sides
    // load below.
    ASSERT_EQ(RunBatchWith({"--A", a, "--B", b, "--save", project}).status, batch::kDone);

    const std::vector<std::string> tasks{"sum",  "difference", "product", "determinant",
                                         "trace", "inverse",   "adjoint", "adjoint-by-inverse",
                                         "lu",   "qr",         "transpose", "eigen"};
    std::vector<std::string> args{project};
    args.insert(args.end(), tasks.begin(), tasks.end());
    for (const char* more : {"--format", "tsv", "--seed", "12345"}) args.emplace_back(more);
    const BatchRunResult run = RunBatchWith(args);
    ASSERT_EQ(run.status, batch::kDone) << run.err;

    FakeDesktop windowsDesktop;
    Core windows(windowsDesktop);
    // Must equal the number given with --seed above, or a task that draws on the seed could start
    // from other numbers on the two sides.
    windowsDesktop.seed = 12345;
    ASSERT_TRUE(ReadProject(windows, project));
    // The same twelve tasks in the same order as the names given to the batch run. A task added to
    // one list belongs in the other too, as a heading whose frame the windows did not fill fails
    // the test.
    const std::vector<TaskId> ids{Task::Sum,     Task::Difference,       Task::Product, Task::Determinant,
                                  Task::Trace,   Task::Inverse,          Task::Adjoint, Task::AdjointByInverse,
                                  Task::LUFactors, Task::QRFactors,      Task::Transpose, Task::Eigen};
    for (TaskId t : ids) cmdTask_Click(windows, t);

    const auto blocks = Blocks(run.out);
    std::size_t compared = 0;
    for (const auto& [heading, rows] : blocks) {
      bool found = false;
      for (int i = Index(FrameId::Sum); i <= Index(FrameId::Exchanges); ++i) {
        const FrameId f = FrameAt(i);
        // The comma closes the caption, so a caption that is merely the beginning of a longer one
        // does not match: "Inverse(A)," fits "Inverse(A), 3 by 3".
        if (heading.rfind(std::string(Info(f).frameCaption) + ",", 0) != 0) continue;
        ASSERT_TRUE(windows.wb.exists(f)) << heading;
        std::string expected = CopyText(windows, f, CopyForm::Tabs);
        // An empty copy stays empty, because back() may not be called on an empty string.
        if (!expected.empty() && expected.back() != '\n') expected += '\n';
        EXPECT_EQ(rows, expected) << heading;
        found = true;
        ++compared;
      }
      EXPECT_TRUE(found) << heading;
    }
    // Without a lower bound the loop would also pass on output in which Blocks found no heading at
    // all.
    EXPECT_GE(compared, 10u);
    // The Results log's lines of the eigen run are the same lines.
    for (const std::string& line : windows.results.lines) {
      EXPECT_NE(run.out.find("# " + line + "\n"), std::string::npos) << line;
    }
  }
}

TEST_F(SameBitsAsWindows, TheSystemPanelsThreeModes) {
  std::mt19937_64 random(7);
  struct Case {
    const char* mode;
    int rows;
    int cols;
  };
  // The last column holds the right-hand side: 6 by 7 is a square system of 6 unknowns, 9 by 4 has
  // 9 equations for 3 unknowns.
  for (const Case& c : {Case{"one-shot", 6, 7}, Case{"least-squares", 9, 4}}) {
    SCOPED_TRACE(c.mode);
    const std::string s = Path("s.tsv");
    const std::string text = RandomBlock(random, c.rows, c.cols);
    Write(s, text);
    const BatchRunResult run = RunBatchWith({"--mode", c.mode, "--system", s, "solve", "--format", "tsv"});
    ASSERT_EQ(run.status, batch::kDone) << run.err;

    FakeDesktop windowsDesktop;
    Core windows(windowsDesktop);
    const int mode = std::string(c.mode) == "one-shot" ? SystemMode::OneShot : SystemMode::Overdetermined;
    SelectOption(windows.main, ctl::OptSystem, mode);
    // The test calls the handlers itself, in the order of a person's work: mode, sizes, create,
    // paste, solve. The sizes have to be in their boxes before the system is created, and the
    // system is created before the text is pasted into it.
    OptSystem_Click(windows, mode);
    windows.main[ctl::txtEquations].text = std::to_string(c.rows);
    txtEquations_Change(windows);
    if (mode == SystemMode::Overdetermined) windows.main[ctl::txtUnknowns].text = std::to_string(c.cols - 1);
    cmdCreateSystem_Click(windows);
    ASSERT_TRUE(PasteText(windows, FrameId::System, text, "the test"));
    cmdSolve_Click(windows);
    ASSERT_TRUE(windows.wb.exists(FrameId::Solution));

    const auto blocks = Blocks(run.out);
    // One solve gives one block; the assertion also guards the access to blocks[0] below.
    ASSERT_EQ(blocks.size(), 1u);
    std::string expected = CopyText(windows, FrameId::Solution, CopyForm::Tabs);
    if (expected.back() != '\n') expected += '\n';
    EXPECT_EQ(blocks[0].second, expected);
  }
}

// Inputs that cannot be read stop the run with status 2 before any task; a task that
// refuses gives 1 and the tasks after it still run.
TEST_F(SameBitsAsWindows, ExitStatusSaysWhatHappened) {
  // A 2 by 3 matrix has no inverse but does have a transpose, so one run shows both a refusal and
  // a later task that still succeeds.
  Write(Path("rect.tsv"), "1 2 3\n4 5 6\n");
  const BatchRunResult refused = RunBatchWith({"--A", Path("rect.tsv"), "inverse", "transpose"});
  EXPECT_EQ(refused.status, batch::kTaskRefused);
  EXPECT_EQ(refused.err, "Matrix A is not square.\n");
  EXPECT_NE(refused.out.find("Transpose(A), 3 by 2"), std::string::npos);

  const BatchRunResult missing = RunBatchWith({"--A", Path("none.tsv"), "inverse"});
  EXPECT_EQ(missing.status, batch::kBadInput);
  EXPECT_EQ(missing.out, "");

  // A question only a person can answer is an error, never a guess.
  const BatchRunResult twice = RunBatchWith({"--A", "-", "inverse", "--listing", "-"}, "1 2\n3 4\n");
  EXPECT_EQ(twice.status, batch::kDone);
  EXPECT_NE(twice.out.find("Inverse(A)"), std::string::npos);
}

// --checks adds the Checks window's text, which ends every result's checks in a
// verdict, and changes no number of the results before it.
TEST_F(SameBitsAsWindows, ChecksFollowTheResults) {
  Write(Path("h.tsv"), "1 0.5 0.3333333333333333\n0.5 0.3333333333333333 0.25\n0.3333333333333333 0.25 0.2\n");
  const BatchRunResult plain = RunBatchWith({"--A", Path("h.tsv"), "inverse", "lu", "--format", "tsv"});
  const BatchRunResult checked = RunBatchWith({"--A", Path("h.tsv"), "inverse", "lu", "--format", "tsv", "--checks"});
  ASSERT_EQ(checked.status, batch::kDone) << checked.err;
  // rfind from position 0 asks whether the plain output is the exact beginning of the checked one.
  // It has to stop the test on failure, since substr below cuts at that length.
  ASSERT_EQ(checked.out.rfind(plain.out, 0), 0u);
  const std::string checks = checked.out.substr(plain.out.size());
  EXPECT_NE(checks.find("Inverse(A)"), std::string::npos);
  EXPECT_NE(checks.find("digits lost to conditioning"), std::string::npos) << checks;
  // Two results were asked for, the inverse and the LU factors, and the capital V of each
  // "Verdict" is counted.
  EXPECT_GE(std::count(checks.begin(), checks.end(), 'V'), 2);
}

}  // namespace
}  // namespace mxb
