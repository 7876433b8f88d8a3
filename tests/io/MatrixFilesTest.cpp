// Save, Retrieve A and B, Retrieve System, and the LU-factor files, as the buttons
// run them over the scripted file dialogs.

#include <gtest/gtest.h>

#include <string>

#include "core/Lifecycle.h"
#include "core/Publish.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "support/Matrices.h"
#include "support/FileBench.h"

namespace mxb {
namespace {

using test::Rows;

// The unnamed namespace keeps this helper local, so another test source can define its own Lines
// without a clash.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

struct MatrixFilesTest : test::FileBench {
  // Puts factors straight into the workbench, without a decomposition. It does not touch the
  // controls, so a test that needs the save button enabled has to do that itself.
  void SaveLU(Matrix l, Matrix u, Matrix map) {
    core.wb.savedL = std::move(l);
    core.wb.savedU = std::move(u);
    core.wb.savedMap = std::move(map);
    core.wb.savedLU = true;
  }
};

TEST_F(MatrixFilesTest, SavedAComesBackAsBWithItsCounts) {
  PublishMatrix(core, FrameId::A, Rows({{1, 2, 3}, {4, 5, 6}}));
  Answer(Path("a23"));
  cmdSave_Click(core, Index(FrameId::A));
  EXPECT_EQ(Contents(Path("a23")), Lines({"2,3", " 1", " 2", " 3", " 4", " 5", " 6"}));
  EXPECT_EQ(core.wb.CurrentPath, Path("a23"));

  // Each Answer supplies the file name for one dialog, so the second click needs its own, even for
  // the same path.
  Answer(Path("a23"));
  cmdRetrieveB_Click(core);
  EXPECT_EQ(core.wb.B(), Rows({{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(c(ctl::txtRowsB).text, "2");
  EXPECT_EQ(c(ctl::txtColsB).text, "3");
  EXPECT_TRUE(core.wb.exists(FrameId::B));
  EXPECT_TRUE(c(ctl::cmdClearB).enabled);
  // Rows and columns of the grid count from 1 here: row 2, column 3 is the last element, 6.
  EXPECT_EQ(core.grids.Get(FrameId::B).grid.CellText(2, 3), "6");
  // The grid is filled; the window stays where it was.
  EXPECT_FALSE(core.grids.Get(FrameId::B).window.visible);
  // Once a matrix came from a file, no project may be opened over it.
  EXPECT_FALSE(c(ctl::mnuOpen).enabled);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(MatrixFilesTest, ListsAreSavedWithColumnCountZero) {
  PublishMatrix(core, FrameId::Solution, Rows({{1.5}, {-2}, {3}}));
  Answer(Path("x"));
  cmdSave_Click(core, Index(FrameId::Solution));
  EXPECT_EQ(Contents(Path("x")), Lines({"3,0", " 1.5", "-2", " 3"}));

  // A list is no matrix for A.
  const std::string before = test::Snapshot(core);
  Answer(Path("x"));
  cmdRetrieveA_Click(core);
  EXPECT_NE(desktop.lastText().find("a list (column count 0)"), std::string::npos);
  EXPECT_NE(desktop.lastText().find(Path("x")), std::string::npos);
  EXPECT_EQ(test::Snapshot(core), before);
  // A refused file does not count as a matrix that came from a file, so opening a project stays
  // possible.
  EXPECT_TRUE(c(ctl::mnuOpen).enabled);
}

TEST_F(MatrixFilesTest, AProjectIsNoMatrixFile) {
  PublishMatrix(core, FrameId::A, Rows({{1}}));
  WriteProject(core, Path("p.mxb"));
  const std::string before = test::Snapshot(core);
  Answer(Path("p.mxb"));
  cmdRetrieveB_Click(core);
  EXPECT_NE(desktop.lastText().find("cannot be read as a matrix file: on line 1"),
            std::string::npos)
      << desktop.lastText();
  EXPECT_EQ(test::Snapshot(core), before);
}

TEST_F(MatrixFilesTest, ACancelledDialogChangesNothing) {
  PublishMatrix(core, FrameId::A, Rows({{1}}));
  // Gives cmdSaveLU_Click something to save, so that the cancelled dialog is what stops it.
  SaveLU(Rows({{1}}), Rows({{2}}), Rows({{1}}));
  core.wb.CurrentPath = Path("kept");
  const std::string before = test::Snapshot(core);
  // Lambdas have different types; the plus turns each into a plain function pointer, which gives
  // the list one element type.
  for (auto click :
       {+[](Core& k) { cmdSave_Click(k, 0); }, +[](Core& k) { cmdRetrieveA_Click(k); },
        +[](Core& k) { cmdRetrieveB_Click(k); }, +[](Core& k) { cmdSaveLU_Click(k); },
        +[](Core& k) { cmdRetrieveLU_Click(k); }, +[](Core& k) { cmdRetrieveSystem_Click(k); }}) {
    // The empty name stands for a cancelled dialog.
    Answer("");
    click(core);
  }
  // An answer left over would mean that a click never asked for a file name.
  EXPECT_TRUE(desktop.fileNames.empty());
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(test::Snapshot(core), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(MatrixFilesTest, LUFactorsGoToAFileAndComeBackIntoTheSystemPanel) {
  SaveLU(Rows({{1, 0}, {0.5, 1}}), Rows({{2, 4}, {0, -1}}), Rows({{2}, {1}}));
  // Enabled by hand, because SaveLU fills only the workbench.
  c(ctl::cmdSaveLU).enabled = true;
  Answer(Path("lu"));
  cmdSaveLU_Click(core);
  EXPECT_EQ(Contents(Path("lu")),
            Lines({"2,2,2,2,2", " 1", " 0", " 0.5", " 1", " 2", " 4", " 0", "-1", " 2", " 1"}));

  // A second program state on its own desktop: the factors it holds afterwards can have come only
  // from the file.
  test::FakeDesktop otherDesktop;
  Core fresh(otherDesktop);
  otherDesktop.fileNames.push_back(Path("lu"));
  cmdRetrieveLU_Click(fresh);
  EXPECT_TRUE(fresh.wb.savedLU);
  EXPECT_EQ(fresh.wb.savedU, Rows({{2, 4}, {0, -1}}));
  EXPECT_EQ(fresh.wb.savedMap, Rows({{2}, {1}}));
  // Both counts follow from the factors: order 2 means two equations in two unknowns.
  EXPECT_EQ(fresh.main[ctl::txtEquations].text, "2");
  EXPECT_EQ(fresh.main[ctl::txtUnknowns].text, "2");
  EXPECT_TRUE(fresh.main[ctl::cmdCreateSystem].enabled);
  EXPECT_TRUE(fresh.main[ctl::cmdRetrieveSystem].enabled);
  EXPECT_EQ(fresh.wb.CurrentPath, Path("lu"));
}

TEST_F(MatrixFilesTest, AUThatIsNotSquareIsRefusedAndTheSavedFactorsStay) {
  SaveLU(Rows({{1}}), Rows({{5}}), Rows({{1}}));
  // The counts give U 3 rows and 2 columns. The elements are also incomplete, but the shape is
  // found first and decides the message.
  Write(Path("bad"), Lines({"3,3,3,2,3", " 1", " 2"}));
  const std::string before = test::Snapshot(core);
  Answer(Path("bad"));
  cmdRetrieveLU_Click(core);
  ASSERT_EQ(desktop.messages.size(), 1u);
  // This message is compared whole, and unlike the one for an unreadable file it does not name the
  // path.
  EXPECT_EQ(desktop.messages[0].text, "ERROR: INCORRECT DIMENSIONALITY. U FACTOR IS NOT SQUARE.");
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(desktop.messages[0].caption, "Matrivo");
  EXPECT_EQ(test::Snapshot(core), before);
}

TEST_F(MatrixFilesTest, ASystemComesBackWithItsModeBoxesFrameAndWindow) {
  struct Case {
    std::string text;
    int mode;
    const char* equations;
    const char* unknowns;
  };
  // The rows of the block give the equations. In modes 0 and 2 the last column is not an unknown,
  // so 3 columns make 2 unknowns. In mode 1 the block has a single column, and the 2 unknowns come
  // from the order of the factors.
  const Case cases[] = {
      {Lines({"2,3", " 1", " 2", " 3", " 4", " 5", " 6", " 0"}), 0, "2", "2"},
      {Lines({"3,3", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 2"}), 2, "3", "2"},
      {Lines({"2,1", " 7", " 8", " 1", "2,2,2,2,2", " 1", " 0", " 0.5", " 1", " 2", " 4", " 0",
              "-1", " 2", " 1"}),
       1, "2", "2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // A new desktop and state for each case, so a mode, a box or saved factors from the case
    // before cannot make the next one pass.
    test::FakeDesktop other;
    Core fresh(other);
    Write(Path("system"), k.text);
    other.fileNames.push_back(Path("system"));
    cmdRetrieveSystem_Click(fresh);
    // Stops at a refused file and shows its message, since the checks below would only repeat that
    // failure.
    ASSERT_TRUE(other.messages.empty()) << other.lastText();
    EXPECT_TRUE(fresh.wb.exists(FrameId::System));
    EXPECT_TRUE(fresh.main[ctl::OptSystem(k.mode)].checked);
    EXPECT_EQ(fresh.wb.systemMode, k.mode);
    EXPECT_EQ(fresh.main[ctl::txtEquations].text, k.equations);
    EXPECT_EQ(fresh.main[ctl::txtUnknowns].text, k.unknowns);
    EXPECT_FALSE(fresh.main[ctl::cmdCreateSystem].enabled);
    EXPECT_FALSE(fresh.main[ctl::cmdRetrieveSystem].enabled);
    EXPECT_TRUE(fresh.main[ctl::cmdSolve].enabled);
    EXPECT_TRUE(fresh.grids.Get(FrameId::System).window.visible);
    // Only mode 1 has an LU section in its file, and its factors become the saved ones.
    EXPECT_EQ(fresh.wb.savedLU, k.mode == 1);
    EXPECT_EQ(fresh.wb.CurrentPath, Path("system"));

    // Its Save writes the same file again.
    other.fileNames.push_back(Path("again"));
    cmdSave_Click(fresh, Index(FrameId::System));
    // The texts above are in the writer's own form, with sign column and CR LF, so the whole file
    // can be compared.
    EXPECT_EQ(Contents(Path("again")), k.text);
  }
}

TEST_F(MatrixFilesTest, UnreadableFilesAreNamedAndChangeNothing) {
  PublishMatrix(core, FrameId::A, Rows({{1, 2}}));
  Write(Path("short"), Lines({"2,2", " 1", " 2", " 3"}));
  Write(Path("word"), Lines({"1,2", " 1", " two"}));
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    std::string name;
    const char* said;
  };
  // The folder exists, so it gets a reason of its own instead of the system's text for a missing
  // file.
  const Case cases[] = {
      {"missing", "could not be opened: No such file or directory"},
      {"folder", "could not be opened: it is a folder"},
      {"short", "on line 5, the file ends where a number should follow"},
      {"word", "on line 3, a number should stand there, not \"two\""},
  };
  const std::string before = test::Snapshot(core);
  for (const Case& k : cases) {
    Answer(Path(k.name));
    cmdRetrieveB_Click(core);
    EXPECT_NE(desktop.lastText().find("\"" + Path(k.name) + "\""), std::string::npos);
    EXPECT_NE(desktop.lastText().find(k.said), std::string::npos) << desktop.lastText();
    // Checked after each file, so values read before the fault, such as the three in "short", must
    // not have reached B.
    EXPECT_EQ(test::Snapshot(core), before) << k.name;
  }
}

}  // namespace
}  // namespace mxb
