// Golden files: small workbenches built from files as a person would type them, run
// through the task buttons, and everything the program writes of them (the project,
// each frame's matrix file, the LU-factor file, the printed listing of the whole
// workbench) compared byte for byte with the files kept in this folder.
//
// Each case is a folder of its own:
//   A.txt, B.txt, system.txt   the inputs, retrieved into A, B and the system panel
//   tasks.txt                  the buttons pressed, one a line, in order
//   expected/                  what the program writes
//
// When a change of the output is intended, regenerate the expected files with
// ./scripts/regenerate-golden (it runs this program with MATRIVO_REGENERATE_GOLDEN=1)
// and review the difference before committing it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Ids.h"
#include "core/systems/SystemPanel.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "report/Reports.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = MATRIVO_GOLDEN_DIR;

bool Regenerating() {
  const char* v = std::getenv("MATRIVO_REGENERATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file names of each frame's matrix file.
const std::map<FrameId, std::string>& FrameFiles() {
  static const std::map<FrameId, std::string> names{
      {FrameId::A, "A"},
      {FrameId::B, "B"},
      {FrameId::Sum, "sum"},
      {FrameId::Difference, "difference"},
      {FrameId::Product, "product"},
      {FrameId::L, "L"},
      {FrameId::U, "U"},
      {FrameId::Q, "Q"},
      {FrameId::R, "R"},
      {FrameId::Inverse, "inverse"},
      {FrameId::Adjoint, "adjoint"},
      {FrameId::Transpose, "transpose"},
      {FrameId::Eigenvectors, "eigenvectors"},
      {FrameId::Eigenvalues, "eigenvalues"},
      {FrameId::Solution, "solution"},
      {FrameId::Created, "created"},
      {FrameId::Permutation, "permutation"},
      {FrameId::Exchanges, "exchanges"},
      {FrameId::System, "system"},
  };
  return names;
}

// The buttons tasks.txt may name.
const std::map<std::string, std::function<void(Core&)>>& Buttons() {
  static const std::map<std::string, std::function<void(Core&)>> buttons{
      {"Sum", [](Core& c) { cmdTask_Click(c, Task::Sum); }},
      {"Difference", [](Core& c) { cmdTask_Click(c, Task::Difference); }},
      {"Product", [](Core& c) { cmdTask_Click(c, Task::Product); }},
      {"Determinant", [](Core& c) { cmdTask_Click(c, Task::Determinant); }},
      {"Trace", [](Core& c) { cmdTask_Click(c, Task::Trace); }},
      {"Inverse", [](Core& c) { cmdTask_Click(c, Task::Inverse); }},
      {"Adjoint", [](Core& c) { cmdTask_Click(c, Task::Adjoint); }},
      {"AdjointByInverse", [](Core& c) { cmdTask_Click(c, Task::AdjointByInverse); }},
      {"LUFactors", [](Core& c) { cmdTask_Click(c, Task::LUFactors); }},
      {"QRFactors", [](Core& c) { cmdTask_Click(c, Task::QRFactors); }},
      {"Definiteness", [](Core& c) { cmdTask_Click(c, Task::Definiteness); }},
      {"Eigen", [](Core& c) { cmdTask_Click(c, Task::Eigen); }},
      {"Transpose", [](Core& c) { cmdTask_Click(c, Task::Transpose); }},
      {"Symmetry", [](Core& c) { cmdTask_Click(c, Task::Symmetry); }},
      {"Solve", [](Core& c) { cmdSolve_Click(c); }},
  };
  return buttons;
}

struct Golden : ::testing::TestWithParam<std::string> {
  test::FakeDesktop desktop;
  Core core{desktop};
  fs::path out;

  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "mxb-golden-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    out = name;
  }
  void TearDown() override { fs::remove_all(out); }

  fs::path Case() const { return kGoldenDir / GetParam(); }

  void Retrieve(const std::string& input, void (*click)(Core&)) {
    if (!fs::exists(Case() / input)) return;
    desktop.fileNames.push_back((Case() / input).string());
    click(core);
    ASSERT_TRUE(desktop.messages.empty()) << input << ": " << desktop.lastText();
  }

  // Everything the workbench writes, into the temporary folder.
  void WriteOutputs() {
    for (const auto& [frame, name] : FrameFiles()) {
      if (!core.wb.exists(frame)) continue;
      desktop.fileNames.push_back((out / (name + ".txt")).string());
      cmdSave_Click(core, Index(frame));
    }
    if (core.wb.savedLU) {
      desktop.fileNames.push_back((out / "lu.txt").string());
      cmdSaveLU_Click(core);
    }
    desktop.fileNames.push_back((out / "project.mxb").string());
    mnuSaveAs_Click(core);
    desktop.printer.present = true;
    PrintWorkbench(core);
    ASSERT_EQ(desktop.printer.printed.size(), 1u);
    std::ofstream listing(out / "listing.txt", std::ios::binary);
    for (const std::string& line : desktop.printer.printed[0].lines) listing << line << '\n';
  }
};

std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The first line in which two texts differ, for the failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool moreE = static_cast<bool>(std::getline(e, le));
    const bool moreA = static_cast<bool>(std::getline(a, la));
    if (!moreE && !moreA) return "they differ in their last line end";
    if (le != la || moreE != moreA) {
      return "line " + std::to_string(line) + ": expected \"" + (moreE ? le : "(end)") +
             "\", written \"" + (moreA ? la : "(end)") + "\"";
    }
  }
}

TEST_P(Golden, WritesTheExpectedFilesByteForByte) {
  Retrieve("A.txt", &cmdRetrieveA_Click);
  Retrieve("B.txt", &cmdRetrieveB_Click);
  Retrieve("system.txt", &cmdRetrieveSystem_Click);
  std::istringstream tasks(Contents(Case() / "tasks.txt"));
  for (std::string task; std::getline(tasks, task);) {
    if (task.empty() || task.front() == '#') continue;
    ASSERT_TRUE(Buttons().count(task)) << "no button " << task;
    Buttons().at(task)(core);
  }
  ASSERT_NO_FATAL_FAILURE(WriteOutputs());

  const fs::path expected = Case() / "expected";
  if (Regenerating()) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    for (const std::string& name : FileNames(out)) fs::copy_file(out / name, expected / name);
    std::cout << "regenerated " << expected.string() << '\n';
    return;
  }
  EXPECT_EQ(FileNames(out), FileNames(expected))
      << "the workbench writes other files than " << expected.string() << " holds";
  for (const std::string& name : FileNames(out)) {
    if (!fs::exists(expected / name)) continue;
    const std::string want = Contents(expected / name);
    const std::string got = Contents(out / name);
    EXPECT_TRUE(want == got) << GetParam() << "/expected/" << name << ": "
                             << FirstDifference(want, got);
  }

  // The expected project opens and saves as the same bytes.
  test::FakeDesktop other;
  Core reopened(other);
  ASSERT_TRUE(ReadProject(reopened, (expected / "project.mxb").string())) << other.lastText();
  ASSERT_TRUE(WriteProject(reopened, (out / "again.mxb").string()));
  EXPECT_TRUE(Contents(out / "again.mxb") == Contents(expected / "project.mxb"));
}

std::vector<std::string> Cases() {
  std::vector<std::string> cases;
  for (const auto& e : fs::directory_iterator(kGoldenDir)) {
    if (e.is_directory()) cases.push_back(e.path().filename().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Test names may hold only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name;
  for (char c : param.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Workbenches, Golden, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace mxb
