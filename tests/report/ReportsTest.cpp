/*
 * Checks the text listings of the workbench and their way to the printer or, when that fails, into
 * a PDF file. Tests fill core.wb with results and raise the flags that say which exist, then
 * either write one listing straight into a Listing or go through the print commands. Those
 * commands run against a FakeDesktop, which takes prepared answers and file names and records the
 * printed lines, fonts, PDFs and messages that the tests read back. Listings are compared line by
 * line, blanks and empty lines included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Dispatch.h"
#include "core/Publish.h"
#include "report/Reports.h"
#include "support/AllocationFailure.h"
#include "support/Eigen.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::FakeDesktop;
using test::Rows;
using Lines = std::vector<std::string>;

// `left`, then blanks to column 40, then `right`: a line with a column item in it.
std::string At40(const std::string& left, const std::string& right) {
  // `left` may have 39 characters at most: the subtraction is unsigned and would wrap to a huge
  // count beyond that. "EVL( 1 )= 4 " has 12 characters, so 27 blanks follow and `right` starts at
  // column 40.
  return left + std::string(39 - left.size(), ' ') + right;
}

struct ReportsTest : ::testing::Test {
  // Declared before the core, which is constructed from it: members are built in the order of
  // their declaration.
  FakeDesktop desktop;
  Core core{desktop};

  // Sets the data and the flag together, since the whole workbench prints a frame only when its
  // flag is up. A test that wants data without the flag has to lower it afterwards.
  void Give(FrameId f, Matrix m) {
    core.wb.slot(f).data = std::move(m);
    core.wb.setExists(f, true);
  }

  // An eigen run of order 3 that found three eigenvalues: at position 1 a converged
  // vector, at position 3 one that did not converge, at position 2 a singular one.
  void GiveEigenRun() {
    EigenResult& e = test::EmptyEigenResult(core.wb, 3, 3);
    // The k-th entries of the three lists belong together: -2 is second in the list, stands at
    // position 3 and has status 1. List order and position order differ on purpose of the checks,
    // which expect the labels 1, 3, 2 in that sequence.
    const double values[] = {4.0, -2.0, 0.5};
    const double positions[] = {1.0, 3.0, 2.0};
    const double statuses[] = {0.0, 1.0, -1.0};
    for (std::int32_t k = 1; k <= 3; ++k) {
      e.eigenvalues(k, 1) = values[k - 1];
      e.positions(k, 1) = positions[k - 1];
      e.statuses(k, 1) = statuses[k - 1];
    }
    // Vectors are stored by list order but labelled by position: column 2 holds 1, 2, 3 and is
    // listed as EVC( 1 , 3 ) to EVC( 3 , 3 ). Column 3 belongs to the singular case and must not
    // be listed.
    e.eigenvectors = Rows({{0.6, 1, 0}, {0.8, 2, 0}, {0, 3, 0}});
    e.convergedCount = 1;
    core.wb.setExists(FrameId::Eigenvalues, true);
    core.wb.setExists(FrameId::Eigenvectors, true);
  }

  // A run of order 3 that found no eigenvalue: the lists exist, no vector does.
  void GiveRunWithoutEigenvalues() {
    EigenResult& e = core.wb.eigen;
    // Starting from a fresh result drops anything an earlier run left, its count of found
    // eigenvalues included.
    e = EigenResult{};
    e.order = 3;
    // The lists have a row for each of the three possible eigenvalues although none was found, so
    // a listing that went by their rows would show three entries that mean nothing.
    e.eigenvalues = Matrix(3, 1);
    e.positions = Matrix(3, 1);
    core.wb.setExists(FrameId::Eigenvalues, true);
  }

  // Writes one frame's lines without going through the printer, so no flag, font or dialog comes
  // into it.
  Lines Listed(FrameId f) {
    Listing d;
    PrintResultListing(core, f, d);
    return d.Finish().All();
  }

  Lines EigenListed() {
    Listing d;
    PrintEigenListing(core, d);
    return d.Finish().All();
  }

  // Prints the whole workbench on a printer that is there; what it printed.
  Lines WorkbenchPrinted() {
    desktop.printer.present = true;
    // Cleared first, so that an empty result means this call sent nothing and earlier output is
    // not taken for its own.
    desktop.printer.printed.clear();
    PrintWorkbench(core);
    return desktop.printer.printed.empty() ? Lines{} : desktop.printer.printed.back().lines;
  }
};

struct FrameCase {
  const char* name;
  FrameId frame;
  // Fills a workbench that the loop has just emptied, so a case must set everything its listing
  // reads.
  std::function<void(ReportsTest&)> give;
  Lines lines;
};

// The empty lines are part of each layout: matrices in the common layout have one after each row,
// the transpose has a single one under its heading and none at the end, and bare lists have one at
// their end.
TEST_F(ReportsTest, EachFrameListsItsResultInItsLayout) {
  const std::vector<FrameCase> cases{
      {"a 2 by 2 A",
       FrameId::A,
       [](ReportsTest& t) {
         t.Give(FrameId::A, Rows({{1, -2.5}, {0.5, 1e-5}}));
       },
       {"MATRIX [A]:", "A( 1 , 1 )= 1 ", "A( 1 , 2 )=-2.5 ", "", "A( 2 , 1 )= 0.5 ",
        "A( 2 , 2 )= 1E-05 ", ""}},
      {"L of a 3 by 3: the unit diagonal as text, nothing above it",
       FrameId::L,
       [](ReportsTest& t) {
         // The 9s above the diagonal must not show up in the lines. The unit diagonal is written
         // as text, so its lines lack the trailing blank that a number item brings.
         t.Give(FrameId::L, Rows({{1, 9, 9}, {0.5, 1, 9}, {-0.25, 0.75, 1}}));
       },
       {"LOWER TRIANGULAR FACTOR (L):", "L( 1 , 1 )= 1", "", "L( 2 , 1 )= 0.5 ", "L( 2 , 2 )= 1",
        "", "L( 3 , 1 )=-0.25 ", "L( 3 , 2 )= 0.75 ", "L( 3 , 3 )= 1", ""}},
      {"U: the diagonal and what is right of it",
       FrameId::U,
       [](ReportsTest& t) {
         // Here the 9s lie below the diagonal and must stay out. The diagonal is printed as
         // numbers, with the trailing blank that L's unit diagonal lacks.
         t.Give(FrameId::U, Rows({{2, 1, 3}, {9, 4, 5}, {9, 9, 6}}));
       },
       {"UPPER TRIANGULAR FACTOR (U):", "U( 1 , 1 )= 2 ", "U( 1 , 2 )= 1 ", "U( 1 , 3 )= 3 ", "",
        "U( 2 , 2 )= 4 ", "U( 2 , 3 )= 5 ", "", "U( 3 , 3 )= 6 ", ""}},
      {"the transpose: one empty line, under the heading",
       FrameId::Transpose,
       [](ReportsTest& t) {
         t.Give(FrameId::Transpose, Rows({{1, 2, 3}, {4, 5, 6}}));
       },
       {"TRANSPOSE OF A:", "", "Transpose( 1 , 1 )= 1 ", "Transpose( 1 , 2 )= 2 ",
        "Transpose( 1 , 3 )= 3 ", "Transpose( 2 , 1 )= 4 ", "Transpose( 2 , 2 )= 5 ",
        "Transpose( 2 , 3 )= 6 "}},
      {"the inverse's heading has no colon",
       FrameId::Inverse,
       [](ReportsTest& t) { t.Give(FrameId::Inverse, Rows({{0.5}})); },
       {"INVERSE OF A", "Inverse( 1 , 1 )= 0.5 ", ""}},
      {"eigenvalues: found ones only, bare numbers",
       FrameId::Eigenvalues,
       [](ReportsTest& t) {
         // The run found two eigenvalues, so the 7 in the third row is past the found ones and
         // must be left out.
         EigenResult& e = test::EmptyEigenResult(t.core.wb, 3, 2);
         e.eigenvalues = Rows({{3}, {-1}, {7}});
       },
       {"EIGENVALUES FOUND:", " 3 ", "-1 ", ""}},
      {"eigenvectors: converged ones only, by their positions",
       FrameId::Eigenvectors,
       [](ReportsTest& t) { t.GiveEigenRun(); },
       {"UNIT EIGENVECTORS FOUND:", "", "EVC( 1 , 1 )= 0.6 ", "EVC( 2 , 1 )= 0.8 ",
        "EVC( 3 , 1 )= 0 ", ""}},
      {"eigenvectors when none was found: nothing at all",
       FrameId::Eigenvectors,
       [](ReportsTest& t) { t.GiveRunWithoutEigenvalues(); },
       {}},
      {"the solution",
       FrameId::Solution,
       [](ReportsTest& t) {
         t.Give(FrameId::Solution, Rows({{1.5}, {-2}}));
       },
       {"SOLUTION:", "x( 1 )= 1.5 ", "x( 2 )=-2 ", ""}},
      {"the map of row exchanges",
       FrameId::Exchanges,
       [](ReportsTest& t) {
         // The map is listed as bare numbers in row order, without an index, so the place in the
         // list tells the row.
         t.Give(FrameId::Exchanges, Rows({{2}, {3}, {3}}));
       },
       {"MAP OF ROW EXCHANGES:", " 2 ", " 3 ", " 3 ", ""}},
      {"the system with its coefficients",
       FrameId::System,
       [](ReportsTest& t) {
         // The mode decides both heading and label. With 2 the entries have a row and a column
         // index; with 1, in the next case, the same frame is listed as right-hand sides with a
         // row index alone.
         t.core.wb.systemMode = 2;
         t.Give(FrameId::System, Rows({{2, 4}}));
       },
       {"SYSTEM OF EQUATIONS:", "System( 1 , 1 )= 2 ", "System( 1 , 2 )= 4 ", ""}},
      {"the right-hand sides of a system solved by LU factors",
       FrameId::System,
       [](ReportsTest& t) {
         t.core.wb.systemMode = 1;
         t.Give(FrameId::System, Rows({{7}, {-1}}));
       },
       {"RIGHT-HAND SIDE OF SYSTEM SOLVED BY LU FACTORS:", "R.H.S.( 1 )= 7 ", "R.H.S.( 2 )=-1 ",
        ""}},
  };
  for (const FrameCase& c : cases) {
    ReportsTest& t = *this;
    // The mode, the eigen run and the flags would otherwise carry over from one case to the next.
    t.core.wb = Workbench{};
    c.give(t);
    EXPECT_EQ(Listed(c.frame), c.lines) << c.name;
  }
}

struct HeadingCase {
  FrameId frame;
  const char* heading;
  const char* entry;  // of a 1 by 1 matrix holding 8
};

TEST_F(ReportsTest, CommonLayoutFramesHaveTheirHeadingAndLabel) {
  const std::vector<HeadingCase> cases{
      {FrameId::B, "MATRIX [B]:", "B( 1 , 1 )= 8 "},
      {FrameId::Sum, "SUM [A]+[B]:", "Sum( 1 , 1 )= 8 "},
      {FrameId::Difference, "DIFFERENCE [A]-[B]:", "Difference( 1 , 1 )= 8 "},
      {FrameId::Product, "PRODUCT [A][B]:", "Product( 1 , 1 )= 8 "},
      {FrameId::Q, "FACTOR WITH ORTHONORMAL COLUMNS (Q):", "Q( 1 , 1 )= 8 "},
      {FrameId::R, "UPPER TRIANGULAR FACTOR (R):", "R( 1 , 1 )= 8 "},
      {FrameId::Adjoint, "ADJOINT OF A:", "Adjoint( 1 , 1 )= 8 "},
      {FrameId::Created, "SPECIAL CREATED MATRIX:", "Created( 1 , 1 )= 8 "},
      {FrameId::Permutation, "PERMUTATION MATRIX:", "Permutation( 1 , 1 )= 8 "},
  };
  for (const HeadingCase& c : cases) {
    // Frames given in earlier rounds stay in the workbench, so each listing also has to leave the
    // others alone.
    Give(c.frame, Rows({{8}}));
    EXPECT_EQ(Listed(c.frame), (Lines{c.heading, c.entry, ""})) << c.heading;
  }
}

TEST_F(ReportsTest, EigenVectorsOfAnOldRunAreListedAfterAIsReplaced) {
  GiveEigenRun();
  // A is now of another order than the run's vectors: they keep their own length.
  Give(FrameId::A, Matrix(5, 5));
  const Lines lines = Listed(FrameId::Eigenvectors);
  // Only the vector at position 1 converged, and it has three components; a listing that went by
  // the order of A would ask for five.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("EVC("); }),
            3);
}

TEST_F(ReportsTest, EigenListingShowsParametersAsTypedAndNothingMoreWithoutEigenvalues) {
  GiveRunWithoutEigenvalues();
  // The other three parameters keep the texts a new core starts with. They are listed as text, not
  // as numbers: .001 has no leading zero, while a number item would write 0.001.
  core.main[ctl::txtMaxcy].text = "250";  // typed after the run: the listing shows it
  // The labels are padded on the left to 29 characters, so their colons stand in one column. The
  // listing ends with the parameters, without even an empty line after them.
  EXPECT_EQ(EigenListed(),
            (Lines{"EIGENVALUES/EIGENVECTORS:", "", "               MAXIMUM ERROR:.001",
                   "         MAXIMUM # OF CYCLES:250", "  EIGENVALUE SHIFT CRITERION:.1",
                   "EIGENVECTOR ADDITIONAL SHIFT:.001"}));
}

TEST_F(ReportsTest, EigenListingBoxesTheStatusBesideEachEigenvalue) {
  GiveEigenRun();
  // Covers the three outcomes in list order: a converged vector starts on its eigenvalue's line,
  // an unconverged one comes below a box of advice, and a singular one has the box alone.
  const Lines lines = EigenListed();
  const Lines expected{
      "EIGENVALUES/EIGENVECTORS:",
      "",
      "               MAXIMUM ERROR:.001",
      "         MAXIMUM # OF CYCLES:100",
      "  EIGENVALUE SHIFT CRITERION:.1",
      "EIGENVECTOR ADDITIONAL SHIFT:.001",
      "",
      "EIGENVALUES FOUND AND THEIR CORRESPONDING UNIT EIGENVECTORS:",
      "",
      // converged: the vector continues the eigenvalue's line
      At40("EVL( 1 )= 4 ", "EVC( 1 , 1 )= 0.6 "),
      At40("", "EVC( 2 , 1 )= 0.8 "),
      At40("", "EVC( 3 , 1 )= 0 "),
      "",
      // not converged: the box, then the last iterate
      At40("EVL( 3 )=-2 ", "***EIGENVECTOR DID NOT CONVERGE.***"),
      At40("", "***REVIEW MAXIMUM ERROR.        ***"),
      At40("", "***REVIEW MAXIMUM # OF CYCLES.  ***"),
      At40("", "***REVIEW ADDITIONAL SHIFT.     ***"),
      At40("", "***BEST RESULT WAS:             ***"),
      At40("", "EVC( 1 , 3 )= 1 "),
      At40("", "EVC( 2 , 3 )= 2 "),
      At40("", "EVC( 3 , 3 )= 3 "),
      "",
      // singular: the box and no vector
      At40("EVL( 2 )= 0.5 ", "***ENCOUNTERED SINGULAR MATRIX. ***"),
      At40("", "***REVIEW ADDITIONAL SHIFT.     ***"),
      "",
  };
  EXPECT_EQ(lines, expected);
  // The closing asterisks of every box stand one above the other.
  for (const std::string& line : lines) {
    if (line.find("***") != std::string::npos) {
      // 39 columns precede the box, which is 35 wide: three asterisks, 29 characters of padded
      // text and three asterisks again.
      EXPECT_EQ(line.size(), 39u + 35u) << line;
    }
  }
}

// The eigen task itself fills the workbench here, so the listing reads the layout a
// real run leaves: every eigenvalue found, each with its vector beside it.
TEST_F(ReportsTest, WorkbenchAfterARealEigenRunListsEachEigenvalueWithItsVector) {
  // The matrix is symmetric with three distinct eigenvalues, 3 and 3 plus or minus the square root
  // of 3, so the task has three separate vectors to find.
  PublishMatrix(core, FrameId::A, Rows({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), {.showWindow = false});
  cmdTask_Click(core, Task::Eigen);
  ASSERT_TRUE(core.wb.exists(FrameId::Eigenvalues));
  // The counts are settled before the listing is read, so a failure of the eigen task is not
  // mistaken for one of the listing.
  ASSERT_EQ(core.wb.eigen.foundCount, 3);
  ASSERT_EQ(core.wb.eigen.convergedCount, 3);

  const Lines lines = WorkbenchPrinted();
  int values = 0;
  int components = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("EVL(")) {
      ++values;
      // find counts from 0, so 39 means column 40: the first component has to share the line of
      // its eigenvalue.
      EXPECT_EQ(line.find("EVC( 1 ,"), 39u) << line;
    }
    // Counts the components on the eigenvalue lines as well as those on lines of their own, which
    // makes three vectors of three.
    if (line.find("EVC(") == 39) ++components;
  }
  EXPECT_EQ(values, 3);
  EXPECT_EQ(components, 9);
  // Frames 12 and 13 are not listed on their own.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "UNIT EIGENVECTORS FOUND:"), 0);
}

TEST_F(ReportsTest, WorkbenchOfOnlyAAndItsDeterminant) {
  Give(FrameId::A, Rows({{1, 2}, {3, 4}}));
  // Scalars hold a value and a flag that says whether it exists. With the determinant alone its
  // line is the last one; the empty line that closes the scalars comes only with the symmetry.
  core.wb.determinant = {-2.0, true};
  EXPECT_EQ(WorkbenchPrinted(),
            (Lines{"MATRIX [A]:", "A( 1 , 1 )= 1 ", "A( 1 , 2 )= 2 ", "", "A( 2 , 1 )= 3 ",
                   "A( 2 , 2 )= 4 ", "", "Determinant of A=-2 "}));
}

TEST_F(ReportsTest, WorkbenchPrintsInCourierNewAndPutsTheFontBack) {
  Give(FrameId::A, Rows({{1}}));
  // A name other than the fake's initial one shows that the printer's own earlier font is put
  // back, not some fixed name.
  desktop.printer.fontName = "Liberation Serif";
  WorkbenchPrinted();
  ASSERT_EQ(desktop.printer.printed.size(), 1u);
  EXPECT_EQ(desktop.printer.printed[0].fontName, "Courier New");
  // The record of settings proves the order: the listing's font first, the earlier one after
  // printing. The final font name alone could not tell a restored font from one that was never
  // changed.
  EXPECT_EQ(desktop.printer.fontNamesSet, (Lines{"Courier New", "Liberation Serif"}));
  EXPECT_EQ(desktop.printer.fontName, "Liberation Serif");
}

TEST_F(ReportsTest, WorkbenchScalarLinesHaveOneEmptyLineAfterTheSymmetry) {
  Give(FrameId::A, Rows({{2}}));
  core.wb.determinant = {2.0, true};
  core.wb.trace = {2.0, true};
  core.wb.definiteness = {"Positive definite", true};
  // The symmetry comes last of the scalars and brings the closing empty line. Like the
  // definiteness it is text, so it follows the colon directly, without the sign column of a
  // number.
  core.wb.symmetry = {"Yes", true};
  EXPECT_EQ(WorkbenchPrinted(),
            (Lines{"MATRIX [A]:", "A( 1 , 1 )= 2 ", "", "Determinant of A= 2 ", "Trace of A= 2 ",
                   "Definiteness of A:Positive definite", "Symmetric:Yes", ""}));
}

// The headings of every listing in the order the whole workbench prints them.
Lines Headings(const Lines& lines) {
  // Lines are matched whole, so a listing whose heading is not in this set drops out unnoticed, as
  // the one for right-hand sides would. The headings of the separate eigenvalue and eigenvector
  // frames are included so that an extra listing of either would show up in a comparison.
  static const std::set<std::string> headings{"MATRIX [A]:",
                                              "MATRIX [B]:",
                                              "SUM [A]+[B]:",
                                              "DIFFERENCE [A]-[B]:",
                                              "PRODUCT [A][B]:",
                                              "LOWER TRIANGULAR FACTOR (L):",
                                              "UPPER TRIANGULAR FACTOR (U):",
                                              "FACTOR WITH ORTHONORMAL COLUMNS (Q):",
                                              "UPPER TRIANGULAR FACTOR (R):",
                                              "INVERSE OF A",
                                              "ADJOINT OF A:",
                                              "TRANSPOSE OF A:",
                                              "UNIT EIGENVECTORS FOUND:",
                                              "EIGENVALUES FOUND:",
                                              "EIGENVALUES/EIGENVECTORS:",
                                              "SOLUTION:",
                                              "SPECIAL CREATED MATRIX:",
                                              "PERMUTATION MATRIX:",
                                              "MAP OF ROW EXCHANGES:",
                                              "SYSTEM OF EQUATIONS:"};
  Lines found;
  for (const std::string& l : lines) {
    // The scalar lines carry their values, so they are recognized by how they begin and kept
    // whole.
    if (headings.contains(l) || l.starts_with("Determinant") || l.starts_with("Trace") ||
        l.starts_with("Definiteness") || l.starts_with("Symmetric")) {
      found.push_back(l);
    }
  }
  return found;
}

TEST_F(ReportsTest, WholeWorkbenchInItsOrder) {
  // The permutation matrix is given like the others, yet its heading is missing from the expected
  // lines: the whole workbench lists the map of row exchanges and not the matrix.
  for (FrameId f : {FrameId::A, FrameId::B, FrameId::Sum, FrameId::Difference, FrameId::Product,
                    FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges, FrameId::Q,
                    FrameId::R, FrameId::Inverse, FrameId::Adjoint, FrameId::Transpose,
                    FrameId::Created, FrameId::System, FrameId::Solution}) {
    Give(f, Rows({{1}}));
  }
  core.wb.determinant = {1.0, true};
  core.wb.trace = {1.0, true};
  core.wb.definiteness = {"Positive definite", true};
  core.wb.symmetry = {"Yes", true};
  // This raises the flags of both eigen frames, but one combined listing is expected for them,
  // between the transpose and the created matrix.
  GiveEigenRun();
  EXPECT_EQ(Headings(WorkbenchPrinted()), (Lines{"MATRIX [A]:",
                                                 "Determinant of A= 1 ",
                                                 "Trace of A= 1 ",
                                                 "Definiteness of A:Positive definite",
                                                 "Symmetric:Yes",
                                                 "MATRIX [B]:",
                                                 "SUM [A]+[B]:",
                                                 "DIFFERENCE [A]-[B]:",
                                                 "PRODUCT [A][B]:",
                                                 "LOWER TRIANGULAR FACTOR (L):",
                                                 "UPPER TRIANGULAR FACTOR (U):",
                                                 "MAP OF ROW EXCHANGES:",
                                                 "FACTOR WITH ORTHONORMAL COLUMNS (Q):",
                                                 "UPPER TRIANGULAR FACTOR (R):",
                                                 "INVERSE OF A",
                                                 "ADJOINT OF A:",
                                                 "TRANSPOSE OF A:",
                                                 "EIGENVALUES/EIGENVECTORS:",
                                                 "SPECIAL CREATED MATRIX:",
                                                 "SYSTEM OF EQUATIONS:",
                                                 "SOLUTION:"}));
}

TEST_F(ReportsTest, WorkbenchListsTheAdjointAndTheTransposeEachUnderItsOwnFlag) {
  // `present` names the one frame whose flag stays up while both have data.
  struct Case {
    FrameId present;
    Lines headings;
  };
  for (const Case& c :
       {Case{FrameId::Adjoint, {"ADJOINT OF A:"}}, Case{FrameId::Transpose, {"TRANSPOSE OF A:"}}}) {
    core.wb = Workbench{};
    // Both frames get data and a raised flag here, and the lines below lower one of the two. A
    // listing that went by the data, or by the other frame's flag, would print the wrong heading.
    Give(FrameId::Adjoint, Rows({{1}}));
    Give(FrameId::Transpose, Rows({{1}}));
    core.wb.setExists(FrameId::Adjoint, c.present == FrameId::Adjoint);
    core.wb.setExists(FrameId::Transpose, c.present == FrameId::Transpose);
    EXPECT_EQ(Headings(WorkbenchPrinted()), c.headings);
  }
}

TEST_F(ReportsTest, AnEmptyWorkbenchSendsNothing) {
  // With a printer there, a missing one cannot be the reason that nothing is sent.
  desktop.printer.present = true;
  mnuPrint_Click(core);
  EXPECT_EQ(desktop.printer.printAttempts, 0);
  EXPECT_TRUE(desktop.dialogs.empty());
  // The font the fake printer starts with: an empty listing must leave it in place too.
  EXPECT_EQ(desktop.printer.fontName, "Monospace");
}

TEST_F(ReportsTest, FramePrintGoesOutInThePrintersFontWithoutADialog) {
  Give(FrameId::A, Rows({{1}}));
  desktop.printer.present = true;
  // Index 0 is frame A.
  cmdPrint_Click(core, 0);
  ASSERT_EQ(desktop.printer.printed.size(), 1u);
  EXPECT_EQ(desktop.printer.printed[0].lines, (Lines{"MATRIX [A]:", "A( 1 , 1 )= 1 ", ""}));
  EXPECT_EQ(desktop.printer.printed[0].fontName, "Monospace");
  // A single frame never touches the font, unlike the whole workbench, which sets it and puts it
  // back.
  EXPECT_TRUE(desktop.printer.fontNamesSet.empty());
  EXPECT_TRUE(desktop.dialogs.empty());
}

TEST_F(ReportsTest, FramePrintIgnoresAnIndexWithoutAFrame) {
  desktop.printer.present = true;
  // The nearest values on either side of the valid range, which runs from 0 to kFrameCount - 1.
  for (int f : {-1, kFrameCount}) cmdPrint_Click(core, f);
  EXPECT_EQ(desktop.printer.printAttempts, 0);
}

// One way through the fallback: the state of the printer, the prepared replies, and what must come
// of them. The replies have to match the dialogs that appear, because the loop checks that none is
// left over.
struct FallbackCase {
  const char* name;
  bool present;
  std::string failure;
  std::vector<Answer> answers;
  // What the file dialog returns; an empty name stands for a cancelled dialog.
  std::vector<std::string> fileNames;
  std::string pdfFailure;
  std::string question;    // the message that offers the PDF
  bool saved;              // a PDF was written
  std::string afterwards;  // a further message, if any
};

TEST_F(ReportsTest, WithoutAPrinterOrWhenPrintingFailsTheListingCanBeSavedAsPdf) {
  // Both questions share their wording and differ in the reason after the colon; the \r breaks the
  // line inside the message.
  const std::string noPrinter =
      "The listing could not be printed: there is no default printer.\rDo you want to save it as a "
      "PDF file instead?";
  // The reason here is the printer's own failure text, taken over word for word from the case
  // below.
  const std::string failed =
      "The listing could not be printed: the printer lp reported an error.\rDo you want to save "
      "it as a PDF file instead?";
  const std::vector<FallbackCase> cases{
      {"no printer, saved", false, "", {Answer::Yes}, {"/tmp/a.pdf"}, "", noPrinter, true, ""},
      {"no printer, declined", false, "", {Answer::No}, {}, "", noPrinter, false, ""},
      {"no printer, dialog cancelled", false, "", {Answer::Yes}, {""}, "", noPrinter, false, ""},
      {"printing failed, saved",
       true,
       "the printer lp reported an error",
       {Answer::Yes},
       {"/tmp/a.pdf"},
       "",
       failed,
       true,
       ""},
      {"the PDF cannot be written",
       false,
       "",
       {Answer::Yes},
       {"/tmp/a.pdf"},
       "/tmp/a.pdf cannot be written (Permission denied)",
       noPrinter,
       false,
       "The listing could not be saved as a PDF file: /tmp/a.pdf cannot be written (Permission "
       "denied)."},
  };
  for (const FallbackCase& c : cases) {
    // Each case gets its own desktop and core instead of the fixture's, so messages and PDFs are
    // counted from zero.
    FakeDesktop d;
    Core k(d);
    // Only the data is set, not the flag: printing a single frame lists what its slot holds, as
    // the saved lines below show.
    k.wb.slot(FrameId::A).data = Rows({{1}});
    d.printer.present = c.present;
    d.printer.failure = c.failure;
    d.printer.pdfFailure = c.pdfFailure;
    d.answers.assign(c.answers.begin(), c.answers.end());
    d.fileNames.assign(c.fileNames.begin(), c.fileNames.end());

    cmdPrint_Click(k, 0);

    // Stops here if no question was asked, since the next lines index the first message.
    ASSERT_GE(d.messages.size(), 1u) << c.name;
    EXPECT_EQ(d.messages[0].text, c.question) << c.name;
    EXPECT_EQ(d.messages[0].buttons, MessageButtons::YesNo) << c.name;
    EXPECT_EQ(d.messages[0].caption, "Matrivo") << c.name;
    // Holds for a printer that reported an error as well: a failed attempt must not count as
    // printed output.
    EXPECT_TRUE(d.printer.printed.empty()) << c.name;
    ASSERT_EQ(d.printer.pdfs.size(), c.saved ? 1u : 0u) << c.name;
    if (c.saved) {
      EXPECT_EQ(d.printer.pdfs[0].path, "/tmp/a.pdf") << c.name;
      // The PDF has to carry the same lines that the printer would have received.
      EXPECT_EQ(d.printer.pdfs[0].lines, (Lines{"MATRIX [A]:", "A( 1 , 1 )= 1 ", ""})) << c.name;
    }
    if (c.afterwards.empty()) {
      EXPECT_EQ(d.messages.size(), 1u) << c.name;
    } else {
      // A failed save is told in a second message after the question; a declined or cancelled one
      // ends in silence.
      ASSERT_EQ(d.messages.size(), 2u) << c.name;
      EXPECT_EQ(d.messages[1].text, c.afterwards) << c.name;
      EXPECT_EQ(d.messages[1].icon, MessageIcon::Critical) << c.name;
    }
    // Prepared replies must all be used up. For the cancelled dialog this proves that the file
    // dialog did open, since its empty name was taken.
    EXPECT_TRUE(d.answers.empty() && d.fileNames.empty()) << c.name;
  }
}

TEST_F(ReportsTest, WorkbenchSavedAsPdfKeepsCourierNewAndTheFontGoesBackAfterwards) {
  Give(FrameId::A, Rows({{1}}));
  // No printer is marked as present, so the command goes straight to the question and then to the
  // file dialog.
  desktop.answers.push_back(Answer::Yes);
  desktop.fileNames.push_back("/tmp/workbench.pdf");
  mnuPrint_Click(core);
  ASSERT_EQ(desktop.printer.pdfs.size(), 1u);
  // The font recorded with the PDF is the one in force while it was written, so the earlier font
  // may go back only after the fallback is over, not right after the failed print.
  EXPECT_EQ(desktop.printer.pdfs[0].fontName, "Courier New");
  EXPECT_EQ(desktop.printer.fontName, "Monospace");
}

TEST_F(ReportsTest, AListingTooLargeForTheMemoryLeftIsReportedAndTheFontPutBack) {
  // Built before allocations are limited, so the matrix itself is there; its 90,000 entries, one
  // line each, are what no longer fits.
  Give(FrameId::A, Matrix(300, 300));
  desktop.printer.present = true;
  {
    // The limit of 1,048,576 bytes ends with this block, so the checks below can allocate freely.
    test::FailLargeAllocations fail(1 << 20);
    mnuPrint_Click(core);
  }
  EXPECT_TRUE(desktop.printer.printed.empty());
  EXPECT_EQ(desktop.lastText(),
            "Print could not be completed: the matrix is too large for the memory available. The "
            "workbench is as it was.");
  // The font has to go back on the failing way out as well, or later frame prints would come out
  // in the workbench's font.
  EXPECT_EQ(desktop.printer.fontName, "Monospace");
}

}  // namespace
}  // namespace mxb
