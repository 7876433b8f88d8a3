// Open Project, Save Project and Save Project As over the scripted dialogs, the
// start-up project and dropped files, and a whole workbench through a file and back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "core/Dispatch.h"
#include "core/Lifecycle.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/grids/GridWindow.h"
#include "core/systems/SystemPanel.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "support/AllocationFailure.h"
#include "support/Matrices.h"
#include "support/EagerFill.h"
#include "support/FileBench.h"

namespace mxb {
namespace {

using test::Rows;

// Numbers that a 15-digit text would not bring back, and both zeros.
Matrix Awkward(double base) {
  // The sum tests rounding, since 0.1 + 0.2 is not 0.3 in binary; 1e-310 is a subnormal number,
  // and with the bases 1 to 10 used here -base * 1e300 stays finite. The negative zero equals 0.0
  // under ==, so only a comparison of bits can tell whether its sign came through.
  return Rows({{base + 0.1 + 0.2, -0.0, 1.0 / 3.0}, {1e-310, -base * 1e300, 0.0}});
}

// Fills every slot, scalar, eigen result (with a vector that did not converge and one
// whose shifted matrix was singular), the system and the saved LU factors.
void FillEverything(Core& core, int systemMode) {
  // The values need not belong together as results of A; what counts is that each slot holds
  // something different, so that a slot read into the wrong place shows up. Awkward gets another
  // base for each slot for that reason.
  Workbench& wb = core.wb;
  const PublishOptions hidden{.showWindow = false};
  PublishMatrix(core, FrameId::A, Rows({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}), hidden);
  PublishMatrix(core, FrameId::B, Awkward(1), hidden);
  PublishMatrix(core, FrameId::Sum, Awkward(2), hidden);
  PublishMatrix(core, FrameId::Difference, Awkward(3), hidden);
  PublishMatrix(core, FrameId::Product, Awkward(4), hidden);
  PublishMatrix(core, FrameId::L, Rows({{1, 0, 0}, {0.25, 1, 0}, {0, 0.4, 1}}), hidden);
  PublishMatrix(core, FrameId::U, Rows({{4, 1, 0}, {0, 2.75, 1}, {0, 0, 1.6363636363636365}}),
                hidden);
  // Exchanges and Permutation must agree, because opening a project rebuilds the matrix from the
  // map: entry 2 in row 1 puts the 1 of row 1 in column 2, and 3 and 1 place the others.
  PublishMatrix(core, FrameId::Exchanges, Rows({{2}, {3}, {1}}), hidden);
  PublishMatrix(core, FrameId::Permutation, Rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), hidden);
  PublishMatrix(core, FrameId::Q, Awkward(5), hidden);
  PublishMatrix(core, FrameId::R, Awkward(6), hidden);
  PublishMatrix(core, FrameId::Inverse, Awkward(7), hidden);
  PublishMatrix(core, FrameId::Adjoint, Awkward(8), hidden);
  PublishMatrix(core, FrameId::Transpose, Awkward(9), hidden);
  PublishMatrix(core, FrameId::Created, Awkward(10), hidden);
  // These scalars are assigned directly to the workbench, so each label has to be written by hand
  // beside its value. A label left out here would make the saved state inconsistent with its
  // display.
  wb.determinant = {18.000000000000004, true};
  core.main[ctl::lblDeterminantOfA].text = WideText(wb.determinant.value);
  wb.trace = {9, true};
  core.main[ctl::lblTraceOfA].text = "9";
  wb.definiteness = {"Positive definite", true};
  core.main[ctl::lblDefiniteness].text = "Positive definite";
  wb.symmetry = {"Yes", true};
  wb.symmetric = true;
  core.main[ctl::lblSymmetry].text = "Yes";

  // The four texts repeat the numbers given to eigenParameters below, in the same order: error
  // bound, cycle limit and the two remaining settings. Keep both in step when changing one.
  core.main[ctl::txtError].text = "0.0001";
  core.main[ctl::txtMaxcy].text = "250";
  core.main[ctl::txtErs].text = "0.2";
  core.main[ctl::txtPert].text = "0.005";
  // The result is filled in before PublishSlot is called, which receives no matrix and has to find
  // the values in the workbench. Each column of the eigenvectors belongs to one status, and only
  // the first, with status 0, has entries other than zero, which matches a convergedCount of 1.
  EigenResult& e = wb.eigen;
  e.order = 3;
  e.foundCount = 3;
  e.eigenvalues = Rows({{4.732050807568877}, {1.2679491924311228}, {3}});
  e.positions = Rows({{1}, {3}, {2}});
  e.statuses = Rows({{0}, {1}, {-1}});
  e.eigenvectors =
      Rows({{0.7886751345948129, 0, 0}, {0.5773502691896257, 0, 0}, {0.21132486540518713, 0, 0}});
  e.convergedCount = 1;
  wb.eigenParameters = {0.0001, 250, 0.2, 0.005};
  PublishSlot(core, FrameId::Eigenvalues, hidden);
  PublishSlot(core, FrameId::Eigenvectors, hidden);
  // Written after the slot is published so that it has the last word: the label counts the one
  // converged vector, although the matrix has three columns.
  core.main[ctl::lblColsEigenvectors].text = "1";

  SystemSection s;
  // Mode 1 takes a single right-hand column with three rows, the other modes a 3 by 3 matrix that
  // also carries a negative zero.
  s.mode = systemMode;
  s.system = systemMode == 1 ? Rows({{1}, {2}, {3}}) : Rows({{2, 1, 3}, {1, 3, 5}, {1, 1, -0.0}});
  if (systemMode == 1)
    s.lu = LUFactors{Rows({{1, 0}, {0.5, 1}}), Rows({{2, 4}, {0, -1}}), Rows({{2}, {1}})};
  else {
    // Outside mode 1 the section gets no factors; they go straight into the workbench instead. The
    // round trip can then show that factors present in the workbench are still not written for
    // these modes.
    wb.savedL = Rows({{1}});
    wb.savedU = Rows({{7}});
    wb.savedMap = Rows({{1}});
    wb.savedLU = true;
  }
  ApplySystem(core, s, false);
  PublishMatrix(core, FrameId::Solution, Rows({{0.1 + 0.2}, {-1e-300}, {2}}), hidden);
}

struct ProjectFileTest : test::FileBench {};

// Each mode gets two separate cores, so nothing the second one shows can come from memory shared
// with the first. The first is filled and written, the second reads the file, and then slots,
// grids, controls and results are compared in turn.
TEST_F(ProjectFileTest, AWholeWorkbenchComesBackBitForBitWithItsLabelsFramesAndGrids) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    test::FakeDesktop firstDesktop;
    Core first(firstDesktop);
    FillEverything(first, mode);
    ASSERT_TRUE(WriteProject(first, Path("all.mxb")));

    test::FakeDesktop secondDesktop;
    Core second(secondDesktop);
    ASSERT_TRUE(ReadProject(second, Path("all.mxb"))) << secondDesktop.lastText();
    EXPECT_TRUE(secondDesktop.messages.empty());

    for (int i = 0; i < kFrameCount; ++i) {
      const FrameId f = FrameAt(i);
      SCOPED_TRACE(Info(f).frameCaption);
      // SameBits is used instead of == because == would accept 0.0 for -0.0.
      EXPECT_TRUE(test::SameBits(second.wb.slot(f).data, first.wb.slot(f).data));
      EXPECT_EQ(second.wb.exists(f), first.wb.exists(f));
      const GridWindow* a = first.grids.Find(f);
      const GridWindow* b = second.grids.Find(f);
      // Either both sides have a grid or neither has. This must be an ASSERT, since the lines
      // below dereference b once a is known to exist.
      ASSERT_EQ(a != nullptr, b != nullptr);
      if (a == nullptr) continue;
      // Filled, not shown.
      EXPECT_FALSE(b->window.visible);
      // The sizes are asserted before the cells are read, so the loops cannot index outside the
      // opened grid. They start at 0 to take in the header row and column as well.
      ASSERT_EQ(b->grid.rows(), a->grid.rows());
      ASSERT_EQ(b->grid.cols(), a->grid.cols());
      for (std::int32_t r = 0; r < a->grid.rows(); ++r) {
        for (std::int32_t c = 0; c < a->grid.cols(); ++c) {
          EXPECT_EQ(b->grid.CellText(r, c), a->grid.CellText(r, c)) << r << "," << c;
        }
      }
    }
    // Walking over the controls of the first window by name means that a newly added control is
    // compared without any change here.
    for (const auto& [name, control] : first.main.all()) {
      if (name == "cmdShowResults" || name == "mnuPrint") continue;  // opening enables them
      const Control& back = second.main.ByName(name);
      EXPECT_EQ(back.text, control.text) << name;
      EXPECT_EQ(back.enabled, control.enabled) << name;
      EXPECT_EQ(back.visible, control.visible) << name;
      EXPECT_EQ(back.checked, control.checked) << name;
    }
    // One of the two controls skipped above still gets a check of its own: after opening a project
    // with results, the button must be usable.
    EXPECT_TRUE(second.main[ctl::cmdShowResults].enabled);

    const Workbench& x = first.wb;
    const Workbench& y = second.wb;
    EXPECT_EQ(y.determinant.value, x.determinant.value);
    EXPECT_EQ(y.trace.value, x.trace.value);
    EXPECT_EQ(y.definiteness.text, x.definiteness.text);
    EXPECT_EQ(y.symmetry.text, x.symmetry.text);
    EXPECT_EQ(y.symmetric, x.symmetric);
    // The saved factors travel with a system in mode 1 only.
    EXPECT_EQ(y.savedLU, mode == 1);
    // In modes 0 and 2 the first workbench holds factors and the second does not, so comparing
    // them would fail by design.
    if (mode == 1) {
      EXPECT_TRUE(test::SameBits(y.savedL, x.savedL));
      EXPECT_TRUE(test::SameBits(y.savedU, x.savedU));
      EXPECT_TRUE(test::SameBits(y.savedMap, x.savedMap));
    }
    EXPECT_EQ(y.eigen.order, x.eigen.order);
    EXPECT_EQ(y.eigen.foundCount, x.eigen.foundCount);
    EXPECT_EQ(y.eigen.convergedCount, x.eigen.convergedCount);
    EXPECT_TRUE(test::SameBits(y.eigen.eigenvalues, x.eigen.eigenvalues));
    EXPECT_TRUE(test::SameBits(y.eigen.positions, x.eigen.positions));
    EXPECT_TRUE(test::SameBits(y.eigen.statuses, x.eigen.statuses));
    EXPECT_TRUE(test::SameBits(y.eigen.eigenvectors, x.eigen.eigenvectors));
    // The parameters are compared with the literal numbers, so a loss that struck both workbenches
    // alike would also be noticed.
    EXPECT_EQ(y.eigenParameters.cycleLimit, 250);
    EXPECT_EQ(y.eigenParameters.errorBound, 0.0001);
    EXPECT_EQ(y.systemMode, mode);

    // Saving what was opened gives the same file again.
    ASSERT_TRUE(WriteProject(second, Path("again.mxb")));
    // Comparing the bytes of both files catches what the checks above do not look at, such as a
    // value that is read but then written in another form.
    EXPECT_EQ(Contents(Path("again.mxb")), Contents(Path("all.mxb")));
  }
}

// The same with the results the tasks themselves leave, the system solved.
TEST_F(ProjectFileTest, WhatTheTasksLeaveComesBackAsTheyLeftIt) {
  // A is symmetric with a zero in its upper left corner, so elimination cannot take its first
  // pivot there and has to exchange rows. That is what lets the test insist on an Exchanges slot
  // further down.
  PublishMatrix(core, FrameId::A, Rows({{0, 2, 1}, {2, 3, 0.5}, {1, 0.5, 4}}));
  PublishMatrix(core, FrameId::B, Rows({{1, 0, 0}, {0.1, 1, 0}, {0, 0, -1}}));
  for (TaskId t :
       {Task::Sum, Task::Difference, Task::Product, Task::Determinant, Task::Trace, Task::Inverse,
        Task::Adjoint, Task::LUFactors, Task::QRFactors, Task::Definiteness, Task::Eigen,
        Task::Transpose, Task::SpecialMatrix, Task::Symmetry}) {
    // The tasks run through the same handler as a click, so slots, labels and frames are left as a
    // user would find them and not as a helper sets them.
    cmdTask_Click(core, t);
  }
  // The order matters: the option selects the kind of system, creating makes its matrix, and only
  // then is there an entry to set and a system to solve.
  SelectOption(core.main, ctl::OptSystem, 1);
  OptSystem_Click(core, 1);
  cmdCreateSystem_Click(core);
  core.wb.slot(FrameId::System).data(2, 1) = 1;
  cmdSolve_Click(core);
  // These assertions guard against an empty test: if a task had failed, both workbenches would
  // lack the result and still compare equal.
  ASSERT_TRUE(core.wb.exists(FrameId::Solution)) << desktop.lastText();
  ASSERT_TRUE(core.wb.exists(FrameId::Exchanges));
  ASSERT_GE(core.wb.eigen.foundCount, 1);
  ASSERT_TRUE(WriteProject(core, Path("tasks.mxb")));

  test::FakeDesktop other;
  Core fresh(other);
  ASSERT_TRUE(ReadProject(fresh, Path("tasks.mxb"))) << other.lastText();
  for (int i = 0; i < kFrameCount; ++i) {
    const FrameId f = FrameAt(i);
    EXPECT_EQ(fresh.wb.exists(f), core.wb.exists(f)) << i;
    EXPECT_TRUE(test::SameBits(fresh.wb.slot(f).data, core.wb.slot(f).data)) << i;
    EXPECT_EQ(fresh.main[Info(f).rowsDisplay].text, core.main[Info(f).rowsDisplay].text) << i;
    EXPECT_EQ(fresh.main[Info(f).colsDisplay].text, core.main[Info(f).colsDisplay].text) << i;
    EXPECT_EQ(fresh.main[ctl::fraFrame(i)].visible,
              core.main[ctl::fraFrame(i)].visible);
  }
  EXPECT_EQ(fresh.wb.determinant.value, core.wb.determinant.value);
  // The label is compared with the text made from the saved value, so it must show the determinant
  // at full width after opening.
  EXPECT_EQ(fresh.main[ctl::lblDeterminantOfA].text, WideText(core.wb.determinant.value));
  EXPECT_EQ(fresh.main[ctl::lblDefiniteness].text, core.main[ctl::lblDefiniteness].text);
  EXPECT_EQ(fresh.main[ctl::lblSymmetry].text, core.main[ctl::lblSymmetry].text);
  EXPECT_TRUE(test::SameBits(fresh.wb.eigen.eigenvalues, core.wb.eigen.eigenvalues));
  EXPECT_TRUE(test::SameBits(fresh.wb.eigen.statuses, core.wb.eigen.statuses));
  EXPECT_TRUE(test::SameBits(fresh.wb.savedU, core.wb.savedU));
  EXPECT_EQ(fresh.grids.Get(FrameId::Eigenvectors).grid.CellText(2, 1),
            core.grids.Get(FrameId::Eigenvectors).grid.CellText(2, 1));

  // The opened workbench solves as the saved one did.
  cmdSolve_Click(fresh);
  // Equality to the last bit is a fair demand here, because the same arithmetic on identical
  // inputs gives identical results; a rounded factor or right-hand side would show.
  EXPECT_TRUE(
      test::SameBits(fresh.wb.slot(FrameId::Solution).data, core.wb.slot(FrameId::Solution).data));
}

TEST_F(ProjectFileTest, OpeningShowsExactlyTheProjectAndKeepsTheSavedFactors) {
  // The file is written while only A exists, so everything added afterwards is absent from it and
  // has to disappear when it is opened.
  PublishMatrix(core, FrameId::A, Rows({{1, 2}, {3, 4}}));
  ASSERT_TRUE(WriteProject(core, Path("only-a.mxb")));

  // Later work: B, a sum, a determinant, saved factors.
  PublishMatrix(core, FrameId::B, Rows({{1, 1}, {1, 1}}));
  PublishMatrix(core, FrameId::Sum, Rows({{2, 3}, {4, 5}}));
  core.wb.determinant = {-2, true};
  core.main[ctl::lblDeterminantOfA].text = " -2";
  // A 1 by 1 set of factors with U = 3 cannot have come from A, so finding it after the open
  // proves that it was kept and not computed anew.
  core.wb.savedL = Rows({{1}});
  core.wb.savedU = Rows({{3}});
  core.wb.savedMap = Rows({{1}});
  core.wb.savedLU = true;

  ASSERT_TRUE(ReadProject(core, Path("only-a.mxb")));
  EXPECT_TRUE(core.wb.exists(FrameId::A));
  EXPECT_FALSE(core.wb.exists(FrameId::B));
  EXPECT_FALSE(core.wb.exists(FrameId::Sum));
  EXPECT_FALSE(c(ctl::fraFrame(2)).visible);
  // The grid window itself must be gone, not merely hidden or emptied.
  EXPECT_EQ(core.grids.Find(FrameId::Sum), nullptr);
  EXPECT_FALSE(core.wb.determinant.exists);
  EXPECT_EQ(c(ctl::lblDeterminantOfA).text, "");
  EXPECT_TRUE(c(ctl::cmdCreateB).enabled);
  EXPECT_EQ(c(ctl::txtRowsB).text, "2");
  // This is the exception to the clearing: a project that brings no factors leaves the ones
  // already in the workbench alone, flag and matrices both.
  EXPECT_TRUE(core.wb.savedLU);
  EXPECT_EQ(core.wb.savedU, Rows({{3}}));
  EXPECT_EQ(core.wb.CurrentPath, Path("only-a.mxb"));
  EXPECT_GE(desktop.raises, 1);
}

TEST_F(ProjectFileTest, TheMapOfExchangesRebuildsThePermutationMatrix) {
  PublishMatrix(core, FrameId::L, Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  PublishMatrix(core, FrameId::U, Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  // Only the map is published, never the matrix, so the permutation seen after opening can only
  // have been derived.
  PublishMatrix(core, FrameId::Exchanges, Rows({{3}, {1}, {2}}));
  ASSERT_TRUE(WriteProject(core, Path("lu.mxb")));
  EXPECT_EQ(Contents(Path("lu.mxb")).find("Permutation"), std::string::npos);

  test::FakeDesktop other;
  Core fresh(other);
  ASSERT_TRUE(ReadProject(fresh, Path("lu.mxb")));
  // Row i gets its 1 in the column named by entry i of the map: 3, 1, 2 gives ones at (1,3), (2,1)
  // and (3,2). This map is not its own inverse, so exchanging rows and columns by mistake would
  // give a different matrix.
  EXPECT_EQ(fresh.wb.slot(FrameId::Permutation).data, Rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(fresh.main[ctl::lblRowsPermutation].text, "3");
  EXPECT_EQ(fresh.main[ctl::lblColsPermutation].text, "3");
  EXPECT_TRUE(fresh.main[ctl::fraFrame(16)].visible);
  // Cell (1,3) shows matrix entry (1,3), so the grid was filled from the rebuilt matrix too.
  EXPECT_EQ(fresh.grids.Get(FrameId::Permutation).grid.CellText(1, 3), "1");
}

TEST_F(ProjectFileTest, SaveAsksOnlyWithoutAPathAndAppendsTheExtensionExactly) {
  PublishMatrix(core, FrameId::A, Rows({{1}}));
  // Cancelled: nothing written, no path.
  Answer("");
  // An empty answer stands for a cancelled dialog. Save has to ask here because the workbench has
  // no path yet.
  mnuSave_Click(core);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_EQ(core.wb.CurrentPath, "");

  struct Case {
    const char* chosen;
    const char* written;
  };
  // The comparison of the ending respects case: d2.mxb is taken as it is, while d3.MXB does not
  // count as having the extension and becomes d3.MXB.mxb.
  const Case cases[] = {{"demo", "demo.mxb"}, {"d2.mxb", "d2.mxb"}, {"d3.MXB", "d3.MXB.mxb"}};
  for (const Case& k : cases) {
    Answer(Path(k.chosen));
    mnuSaveAs_Click(core);
    EXPECT_TRUE(std::filesystem::exists(Path(k.written))) << k.written;
    EXPECT_EQ(core.wb.CurrentPath, Path(k.written));
  }
  // Save writes to the last name without asking (an unscripted dialog would throw).
  std::filesystem::remove(Path("d3.MXB.mxb"));
  // The file was removed just before, so its existence afterwards proves that this call wrote it.
  mnuSave_Click(core);
  EXPECT_TRUE(std::filesystem::exists(Path("d3.MXB.mxb")));

  // After a frame's Save, the project goes beside that file.
  Answer(Path("m1"));
  // Saving the frame makes m1 the current path, without an extension. The following Save then
  // appends one and writes m1.mxb without a dialog, which leaves the matrix file itself untouched.
  cmdSave_Click(core, Index(FrameId::A));
  mnuSave_Click(core);
  EXPECT_TRUE(std::filesystem::exists(Path("m1.mxb")));
  EXPECT_EQ(Contents(Path("m1")), "1,1\r\n 1\r\n");

  // The project's dialogs offer project files first; a matrix file's, every file.
  std::vector<FileDialogFor> purposes;
  // Five dialogs are expected: the cancelled Save, three times Save As, and the frame's Save. The
  // two calls of Save that already had a path add none.
  for (const auto& d : desktop.dialogs) purposes.push_back(d.purpose);
  EXPECT_EQ(purposes, (std::vector<FileDialogFor>{FileDialogFor::Project, FileDialogFor::Project,
                                                  FileDialogFor::Project, FileDialogFor::Project,
                                                  FileDialogFor::AnyFile}));
}

TEST_F(ProjectFileTest, OpenAppendsTheExtensionAndACancelledOpenChangesNothing) {
  PublishMatrix(core, FrameId::A, Rows({{5}}));
  ASSERT_TRUE(WriteProject(core, Path("five.mxb")));
  // Cleared so that the path checked after the open can only have been set by the open.
  core.wb.CurrentPath.clear();
  const std::string before = test::Snapshot(core);
  Answer("");
  mnuOpen_Click(core);
  // The snapshot is taken after the path was cleared, so a cancelled dialog that left any trace in
  // it would be noticed.
  EXPECT_EQ(test::Snapshot(core), before);

  Answer(Path("five"));
  mnuOpen_Click(core);
  EXPECT_EQ(core.wb.CurrentPath, Path("five.mxb"));
  EXPECT_TRUE(desktop.messages.empty());
  // A name that does not exist once ".mxb" is appended is reported like any other.
  Answer(Path("six"));
  mnuOpen_Click(core);
  // The message names the file with its extension, that is, the name that was really looked for.
  EXPECT_NE(desktop.lastText().find(Path("six.mxb")), std::string::npos);
}

TEST_F(ProjectFileTest, BrokenProjectsAreReportedAndLeaveTheWorkbenchAsItWas) {
  FillEverything(core, 1);
  // The workbench gets a path different from all the files tried below.
  core.wb.CurrentPath = Path("current.mxb");
  ASSERT_TRUE(WriteProject(core, Path("good.mxb")));
  const std::string good = Contents(Path("good.mxb"));
  // B now differs from the B in the good file. A reader that applied the sound part of a broken
  // file before failing would put the old B back and change the snapshot.
  PublishMatrix(core, FrameId::B, Rows({{42}}));  // a change after saving
  const std::string before = test::Snapshot(core);

  const std::string flags = good.substr(0, good.find("3,3"));
  std::string junk(5000, '\0');
  // A fixed formula gives the same bytes, from 0 to 250, in each run, so a failure can be
  // repeated.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7919 % 251);
  struct Case {
    std::string name;
    std::string text;
    const char* said;
  };
  // The cuts differ in where they fall. Two end just after a line end, so the next item is
  // missing, and the last of these drops only the final line; cut-in-eigen stops before a line
  // end, so its last number might be incomplete and is refused. The maybe case replaces the six
  // characters of the leading #TRUE#, and the huge case must be stopped by its size before
  // anything is allocated.
  const std::vector<Case> cases = {
      {"empty", "", "on line 1, the file ends"},
      {"cut-in-a", good.substr(0, good.find(" 4\r\n") + 4), "the file ends"},
      {"cut-in-eigen", good.substr(0, good.find("\r\n 1\r\n3,3")),
       "on line 54, the file stops inside this line, without its line end"},
      {"cut-in-lu", good.substr(0, good.rfind("\r\n", good.size() - 3) + 2), "the file ends"},
      {"word", flags + "3,3\r\n four\r\n", "on line 5, a number should stand there, not \"four\""},
      {"maybe", "#MAYBE#" + good.substr(6), "on line 1, a flag"},
      {"minus-one", flags + "-1,3\r\n", "on line 4, the row count is negative"},
      {"huge", flags + "2000000000,2000000000\r\n", "larger than the 16777216 entries"},
      {"junk", junk, "cannot be read as a project file"},
      {"cr-only",
       [&] {
         std::string s = good;
         for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) {
           s.erase(at + 1, 1);
         }
         return s;
       }(),
       "on line 1, a flag"},
  };
  for (const Case& k : cases) {
    Write(Path(k.name), k.text);
    EXPECT_FALSE(ReadProject(core, Path(k.name))) << k.name;
    // The message must quote the full path as well as the reason, so that the user knows which
    // file was meant.
    EXPECT_NE(desktop.lastText().find("\"" + Path(k.name) + "\""), std::string::npos);
    EXPECT_NE(desktop.lastText().find(k.said), std::string::npos)
        << k.name << ": " << desktop.lastText();
    // Compared after each case, since one that damaged the workbench would otherwise spoil the
    // cases that follow it.
    EXPECT_EQ(test::Snapshot(core), before) << k.name;
  }

  // A file of 100 MB (its blocks unwritten, so it costs no disk) is refused at its
  // first item.
  { std::ofstream big(Path("big.mxb"), std::ios::binary); }
  // 100u << 20 is 104857600 bytes, all zero and without a line end. Reading must give up at the
  // limit of 200 characters instead of collecting the whole file as one line.
  std::filesystem::resize_file(Path("big.mxb"), 100u << 20);
  EXPECT_FALSE(ReadProject(core, Path("big.mxb")));
  EXPECT_NE(desktop.lastText().find("longer than 200 characters"), std::string::npos);
  EXPECT_EQ(test::Snapshot(core), before);
}

TEST_F(ProjectFileTest, ProjectsThatDoNotFitIntoMemoryChangeNothing) {
  FillEverything(core, 0);
  const std::string before = test::Snapshot(core);
  std::string text =
      "#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
      "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
      "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n4096,4096\r\n";
  // Enough entries that the whole matrix is asked for before the file ends.
  for (int i = 0; i < 5000; ++i) text += " 1\r\n";
  Write(Path("large.mxb"), text);
  {
    // The guard covers only the read, so the checks after the block can allocate freely.
    test::FailLargeAllocations noRoom(1 << 20);
    EXPECT_FALSE(ReadProject(core, Path("large.mxb")));
  }
  EXPECT_NE(desktop.lastText().find("more than the memory available"), std::string::npos)
      << desktop.lastText();
  EXPECT_EQ(test::Snapshot(core), before);
}

// A whole file whose grids do not fit beside the workbench: memory runs out at each
// large allocation in turn, while the file is read or while it is applied, and every
// time the workbench is either the new project or exactly as it was.
TEST_F(ProjectFileTest, AProjectThatRunsOutOfMemoryHalfwayLeavesTheWorkbenchAsItWas) {
  {
    test::FakeDesktop other;
    Core large(other);
    // With 8 bytes an entry, 300 by 300 takes 720000 bytes, far above the threshold of 8000 used
    // below.
    Matrix a(300, 300);
    for (std::int32_t i = 1; i <= 300; ++i) {
      for (std::int32_t j = 1; j <= 300; ++j) a(i, j) = i + 0.5 * j;
    }
    PublishMatrix(large, FrameId::A, std::move(a));
    PublishMatrix(large, FrameId::Transpose, Matrix(300, 300));
    ASSERT_TRUE(WriteProject(large, Path("large.mxb")));
  }
  FillEverything(core, 0);
  const std::string before = test::Snapshot(core);
  bool failedWhileApplying = false;
  // Each round lets one more large allocation succeed before the next one fails, which moves the
  // failure through reading and then applying. The first round that opens the project ends the
  // loop; 60 is only an upper bound.
  for (std::size_t spared = 0; spared < 60; ++spared) {
    SCOPED_TRACE(spared);
    // Emptied so that the count below covers this attempt alone: one failure, one message.
    desktop.messages.clear();
    bool opened = false;
    {
      // A grid keeps only its header texts, a table of some kilobytes.
      test::FailLargeAllocations noRoom(8'000, spared);
      opened = ReadProject(core, Path("large.mxb"));
    }
    if (opened) break;
    EXPECT_EQ(test::Snapshot(core), before);
    ASSERT_EQ(desktop.messages.size(), 1u);
    // The wording tells the two stages apart. This one belongs to a failure while the project was
    // being applied, the harder case, because the workbench is already being changed and has to be
    // put back.
    failedWhileApplying = failedWhileApplying ||
                          desktop.lastText().find("could not be completed") != std::string::npos;
  }
  EXPECT_TRUE(failedWhileApplying) << "some run must fail after the file was read";
  // The workbench started with a 3 by 3 A, so 300 rows mean that an attempt did succeed before the
  // bound was reached.
  EXPECT_EQ(core.wb.A().rows(), 300) << "with memory enough the project opens";
}

// An opened project's grids make the texts an eager fill would have written, in the
// display each slot was saved with and after Toggle Width.
TEST_F(ProjectFileTest, OpenedGridsShowTheEagerTextsNarrowAndWide) {
  {
    test::FakeDesktop otherDesktop;
    Core first(otherDesktop);
    FillEverything(first, 0);
    // Only some slots are toggled before saving, so the file mixes both displays and a single
    // setting applied to all grids would be caught.
    for (FrameId f : {FrameId::A, FrameId::Inverse, FrameId::Eigenvectors, FrameId::Solution}) {
      if (first.grids.Find(f) != nullptr) cmdToggleWidth_Click(first, f);
    }
    ASSERT_TRUE(WriteProject(first, Path("wide.mxb")));
  }
  ASSERT_TRUE(ReadProject(core, Path("wide.mxb"))) << desktop.lastText();
  // The first turn checks the grids as opened, then toggles all of them; the second checks the
  // other display. Both kinds of slot are thus seen narrow and wide.
  for (int turn = 0; turn < 2; ++turn) {
    for (int i = 0; i < kFrameCount; ++i) {
      const FrameId f = FrameAt(i);
      const GridWindow* w = core.grids.Find(f);
      if (w == nullptr) continue;
      SCOPED_TRACE(std::string(Info(f).frameCaption) + (turn == 0 ? ", opened" : ", toggled"));
      EXPECT_EQ(test::ShownTexts(w->grid), test::EagerGrid::Filled(core, f).texts());
    }
    for (int i = 0; i < kFrameCount; ++i) {
      if (core.grids.Find(FrameAt(i)) != nullptr) cmdToggleWidth_Click(core, FrameAt(i));
    }
  }
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheEarlierFileIntact) {
  FillEverything(core, 0);
  Write(Path("keep.mxb"), "the earlier project\r\n");

  // The disk fills up: no file may grow beyond a few bytes.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that the save can report.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after limit and handler are restored, since the limit
  // holds for the whole process and would also hit test output sent to a file.
  const bool written = WriteProject(core, Path("keep.mxb"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_NE(desktop.lastText().find("could not be saved: File too large"), std::string::npos)
      << desktop.lastText();
  // The old contents must survive whole, so a save may not truncate the target before the new file
  // is complete.
  EXPECT_EQ(Contents(Path("keep.mxb")), "the earlier project\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
  // A failed save does not make its target the current project.
  EXPECT_EQ(core.wb.CurrentPath, "");

  // So is a save that runs out of memory.
  Matrix large(100, 100);
  large(100, 100) = 1;
  PublishMatrix(core, FrameId::A, std::move(large));
  // The path is built before the guard is set up, which leaves the save as the only work done
  // under it.
  const std::string keep = Path("keep.mxb");
  {
    test::FailLargeAllocations noRoom(70000);
    EXPECT_FALSE(WriteProject(core, keep));
  }
  EXPECT_NE(desktop.lastText().find("memory"), std::string::npos) << desktop.lastText();
  EXPECT_EQ(Contents(Path("keep.mxb")), "the earlier project\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  // A folder that is not there.
  EXPECT_FALSE(WriteProject(core, Path("none/p.mxb")));
  EXPECT_NE(desktop.lastText().find("could not be saved: No such file or directory"),
            std::string::npos);
}

TEST_F(ProjectFileTest, TheCommandLineAndADroppedFileOpenAProjectByTheQuoteRule) {
  struct Case {
    const char* text;
    const char* path;
  };
  // An opening quote costs the text its first and its last character, whatever the last one is:
  // "unclosed loses its d, and a lone quote leaves nothing. Text without an opening quote is kept
  // as it is, blanks included.
  const Case cases[] = {
      {"\"/tmp/a b.mxb\"", "/tmp/a b.mxb"},
      {"/tmp/a b.mxb", "/tmp/a b.mxb"},
      {"\"x\"", "x"},
      {"\"", ""},
      {"", ""},
      {"\"unclosed", "unclose"},
  };
  for (const Case& k : cases) EXPECT_EQ(UnquotedPath(k.text), k.path) << k.text;

  PublishMatrix(core, FrameId::A, Rows({{7, 8}}));
  ASSERT_TRUE(WriteProject(core, Path("with blank.mxb")));
  ASSERT_TRUE(WriteProject(core, Path("plain")));  // no extension is appended here

  test::FakeDesktop d1, d2;
  Core started(d1), dropped(d2);
  OpenStartupProject(started, "\"" + Path("with blank.mxb") + "\"");
  EXPECT_EQ(started.wb.A(), Rows({{7, 8}}));
  EXPECT_EQ(started.wb.CurrentPath, Path("with blank.mxb"));
  // Both files hold the same matrix, so only the current path tells them apart: with several files
  // dropped, the first one counts.
  FilesDropped(dropped, {Path("plain"), Path("with blank.mxb")});
  EXPECT_EQ(dropped.wb.CurrentPath, Path("plain"));
  EXPECT_EQ(dropped.wb.A(), Rows({{7, 8}}));
}

}  // namespace
}  // namespace mxb
