/*
 * Checks how a grid gets its shape and its texts from the matrix in a workbench slot. A test puts
 * numbers into a slot, shapes the grid and then fills it, in that order, because filling writes
 * only into cells that shaping has made. Grids are compared as whole rows of text, so headers and
 * data are checked together. The column widths and the slot's wide flag are shared state that must
 * be set before the step that reads them.
 */
#include "core/grids/Populate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeDesktop.h"
#include "support/Eigen.h"

namespace mxb {
namespace {

// What ComputeColumnWidths gives for the fixture's base of 1000: 1.2 times and 2 times the base.
// Changing the base in the constructor means changing both.
constexpr std::int32_t kNarrow = 1200;
constexpr std::int32_t kWide = 2000;

struct PopulateFixture : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};

  PopulateFixture() { ComputeColumnWidths(core.wb, 1000); }

  GridState& Grid(FrameId f) { return core.grids.Get(f).grid; }

  // Turns zero-based rows into a one-based matrix. There must be at least one row, since the
  // column count is read from rows[0], and no row may be shorter than the first. The grid and the
  // wide flag are left alone, so a test can set new numbers against an old shape.
  void Give(FrameId f, const std::vector<std::vector<double>>& rows) {
    Matrix m(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < rows[0].size(); ++j) {
        m(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1)) = rows[i][j];
      }
    }
    core.wb.slot(f).data = m;
  }

  // Every row of the grid as "a|b|c".
  std::vector<std::string> Rows(FrameId f) {
    const GridState& g = Grid(f);
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < g.rows(); ++r) {
      std::string line;
      for (std::int32_t c = 0; c < g.cols(); ++c) {
        // The bar goes before each column but the first, so an empty corner cell shows up as a
        // leading bar, as in "|1".
        if (c > 0) line += '|';
        line += g.CellText(r, c);
      }
      rows.push_back(line);
    }
    return rows;
  }

  std::vector<std::int32_t> Widths(FrameId f) {
    const GridState& g = Grid(f);
    std::vector<std::int32_t> widths;
    for (std::int32_t c = 0; c < g.cols(); ++c) widths.push_back(g.ColumnWidth(c));
    return widths;
  }

  // An eigen run of order 3 that found m eigenvalues with the given statuses.
  void GiveEigen(const std::vector<double>& values, const std::vector<double>& positions,
                 const std::vector<double>& statuses) {
    // The loop below runs to foundCount, so positions and statuses need at least as many entries
    // as values.
    EigenResult& e = test::EmptyEigenResult(core.wb, 3, static_cast<std::int32_t>(values.size()));
    for (std::int32_t k = 1; k <= e.foundCount; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      e.eigenvalues(k, 1) = values[i];
      e.positions(k, 1) = positions[i];
      e.statuses(k, 1) = statuses[i];
      // Entry r of vector k is 10k + r: 23 can only be row 3 of vector 2, and swapped indices
      // would show as 32.
      for (std::int32_t r = 1; r <= 3; ++r) e.eigenvectors(r, k) = 10 * k + r;
    }
  }
};

TEST_F(PopulateFixture, OneByOneMatrixHasHeadersAndOneDataCell) {
  Give(FrameId::A, {{2.5}});
  ShapeGrid(core, FrameId::A, 1, 1, false);
  EXPECT_EQ(Rows(FrameId::A), (std::vector<std::string>{"|1", "1|"}));
  FillGrid(core, FrameId::A);
  EXPECT_EQ(Rows(FrameId::A), (std::vector<std::string>{"|1", "1|2.5"}));
  EXPECT_EQ(Widths(FrameId::A), (std::vector<std::int32_t>{0, kNarrow}));
}

TEST_F(PopulateFixture, ShapingNeverWritesNumbersAndKeepsTheCellsInside) {
  Give(FrameId::Sum, {{1, 2, 3}, {4, 5, 6}});
  ShapeGrid(core, FrameId::Sum, 2, 3, true);
  FillGrid(core, FrameId::Sum);
  // The grid goes from 3 by 4 cells to 4 by 3. Cells inside both shapes keep their texts (1, 2, 4,
  // 5), the column with 3 and 6 is dropped, and the new row 3 gets its label but no numbers.
  ShapeGrid(core, FrameId::Sum, 3, 2, false);
  EXPECT_EQ(Rows(FrameId::Sum), (std::vector<std::string>{"|1|2", "1|1|2", "2|4|5", "3||"}));
  EXPECT_EQ(Widths(FrameId::Sum), (std::vector<std::int32_t>{0, kNarrow, kNarrow}));
}

TEST_F(PopulateFixture, FillWritesNarrowOrWideTextsByTheSlotsFlag) {
  struct Case {
    double value;
    const char* narrow;
    const char* wide;
  };
  // Narrow texts carry up to seven significant digits, wide ones up to fifteen. That is why
  // 10000000, with eight digits, turns into 1E+07 in the narrow form only, while 0.00001 uses the
  // exponent in both.
  const Case cases[] = {
      {1.0 / 3.0, "0.3333333", "0.333333333333333"},
      {0.00001, "1E-05", "1E-05"},
      {10000000, "1E+07", "10000000"},
      {-2.5, "-2.5", "-2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide);
    Give(FrameId::Inverse, {{c.value}});
    ShapeSlotGrid(core, FrameId::Inverse);
    // The grid is shaped once and filled twice, so the text has to follow the flag as it stands at
    // the time of the fill.
    core.wb.slot(FrameId::Inverse).wide = false;
    FillGrid(core, FrameId::Inverse);
    EXPECT_EQ(Grid(FrameId::Inverse).CellText(1, 1), c.narrow);
    core.wb.slot(FrameId::Inverse).wide = true;
    FillGrid(core, FrameId::Inverse);
    EXPECT_EQ(Grid(FrameId::Inverse).CellText(1, 1), c.wide);
    EXPECT_EQ(core.wb.slot(FrameId::Inverse).data(1, 1), c.value);
  }
}

TEST_F(PopulateFixture, EveryMatrixSlotIsShapedByItsOwnSizeAndFlag) {
  const FrameId matrixSlots[] = {FrameId::A, FrameId::B, FrameId::Sum, FrameId::Difference,
                                 FrameId::Product, FrameId::L, FrameId::U, FrameId::Q,
                                 FrameId::R, FrameId::Inverse, FrameId::Adjoint,
                                 FrameId::Transpose, FrameId::Created, FrameId::Permutation};
  for (const FrameId f : matrixSlots) {
    SCOPED_TRACE(Info(f).window);
    core.wb.slot(f).data = Matrix(2, 3);
    // A single non-zero entry in the last corner of a 2 by 3 matrix exposes swapped dimensions or
    // a fill that stops early.
    core.wb.slot(f).data(2, 3) = 7;
    core.wb.slot(f).wide = true;
    // Find gives null until something makes the grid, which proves that ShapeSlotGrid creates it;
    // its window stays hidden.
    ASSERT_EQ(core.grids.Find(f), nullptr);
    ShapeSlotGrid(core, f);
    FillGrid(core, f);
    ASSERT_NE(core.grids.Find(f), nullptr);
    EXPECT_FALSE(core.grids.Find(f)->window.visible);
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"|1|2|3", "1|0|0|0", "2|0|0|7"}));
    EXPECT_EQ(Widths(f), (std::vector<std::int32_t>{0, kWide, kWide, kWide}));
  }
}

TEST_F(PopulateFixture, SystemGridNamesItsRightHandSides) {
  Give(FrameId::System, {{1, 2, 3}, {4, 5, 6}});
  ShapeSlotGrid(core, FrameId::System);
  FillGrid(core, FrameId::System);
  EXPECT_EQ(Rows(FrameId::System), (std::vector<std::string>{"|1|2| =  R.H.S.", "1|1|2|3", "2|4|5|6"}));
}

TEST_F(PopulateFixture, EigenvectorGridHeadsEachVectorWithItsEigenvalue) {
  GiveEigen({2.5, -1.0 / 3.0}, {3, 1}, {0, 0});
  // A width set beforehand must not survive shaping. This layout gives its label column the narrow
  // width, where the plain matrix layout gives it 0.
  core.grids.Get(FrameId::Eigenvectors).grid.SetColumnWidth(0, 77);
  ShapeSlotGrid(core, FrameId::Eigenvectors);
  // This layout has two header rows. Row 0 waits for the eigenvalues until the fill, while row 1
  // already holds the positions in the order found, 3 before 1.
  EXPECT_EQ(Rows(FrameId::Eigenvectors), (std::vector<std::string>{"||", "|3|1", "1||", "2||", "3||"}));
  EXPECT_EQ(Widths(FrameId::Eigenvectors), (std::vector<std::int32_t>{kNarrow, kNarrow, kNarrow}));
  FillGrid(core, FrameId::Eigenvectors);
  EXPECT_EQ(Rows(FrameId::Eigenvectors),
            (std::vector<std::string>{"Eigenvalues =|2.5|-0.3333333", "Eigenvectors|3|1", "1|11|21",
                                      "2|12|22", "3|13|23"}));
  const GridState& g = Grid(FrameId::Eigenvectors);
  for (std::int32_t j = 0; j <= 2; ++j) EXPECT_EQ(g.TextColour(0, j), kRed) << j;
  EXPECT_EQ(g.TextColour(1, 0), kBlue);
  EXPECT_EQ(g.TextColour(3, 2), kBlue);
  EXPECT_EQ(g.TextColour(1, 1), kBlack);  // the position labels are fixed cells
  EXPECT_EQ(g.TextColour(3, 0), kBlack);
}

TEST_F(PopulateFixture, EigenvectorColumnWhoseStatusIsNotZeroKeepsItsTexts) {
  // Both signs of a non-zero status are tried. The eigenvalues of columns 2 and 3 are still
  // written to the header; only their vector entries are skipped.
  GiveEigen({1, 2, 3}, {1, 2, 3}, {0, 1, -1});
  ShapeSlotGrid(core, FrameId::Eigenvectors);
  FillGrid(core, FrameId::Eigenvectors);
  EXPECT_EQ(Rows(FrameId::Eigenvectors),
            (std::vector<std::string>{"Eigenvalues =|1|2|3", "Eigenvectors|1|2|3", "1|11||", "2|12||",
                                      "3|13||"}));
  // A later fill in wide display rewrites the converged column only.
  Grid(FrameId::Eigenvectors).SetText(2, 2, "old");
  core.wb.eigen.eigenvectors(1, 1) = 1.0 / 3.0;
  core.wb.slot(FrameId::Eigenvectors).wide = true;
  FillGrid(core, FrameId::Eigenvectors);
  EXPECT_EQ(Grid(FrameId::Eigenvectors).CellText(2, 1), "0.333333333333333");
  EXPECT_EQ(Grid(FrameId::Eigenvectors).CellText(2, 2), "old");
}

TEST_F(PopulateFixture, EigenvalueGridLabelsEachValueByItsPosition) {
  // The label takes the position, not the running index: the first value has position 3 and reads
  // EVL(3)=. With no header row, value k sits in grid row k - 1.
  GiveEigen({2.5, 1.0 / 3.0}, {3, 1}, {0, 0});
  core.wb.slot(FrameId::Eigenvalues).wide = true;
  ShapeSlotGrid(core, FrameId::Eigenvalues);
  FillGrid(core, FrameId::Eigenvalues);
  EXPECT_EQ(Rows(FrameId::Eigenvalues), (std::vector<std::string>{"EVL(3)=|2.5", "EVL(1)=|0.333333333333333"}));
  EXPECT_EQ(Widths(FrameId::Eigenvalues), (std::vector<std::int32_t>{0, kWide}));
}

TEST_F(PopulateFixture, SolutionGridLabelsTheUnknowns) {
  Give(FrameId::Solution, {{1.5}, {-2}});
  ShapeSlotGrid(core, FrameId::Solution);
  FillGrid(core, FrameId::Solution);
  EXPECT_EQ(Rows(FrameId::Solution), (std::vector<std::string>{"  x(1) = |1.5", "  x(2) = |-2"}));
  EXPECT_EQ(Widths(FrameId::Solution), (std::vector<std::int32_t>{0, kNarrow}));
}

TEST_F(PopulateFixture, ExchangeMapIsOneNarrowColumnWithoutHeaders) {
  Give(FrameId::Exchanges, {{2}, {1}, {3}});
  core.wb.slot(FrameId::Exchanges).wide = false;
  ShapeSlotGrid(core, FrameId::Exchanges);
  FillGrid(core, FrameId::Exchanges);
  EXPECT_EQ(Rows(FrameId::Exchanges), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(Widths(FrameId::Exchanges), (std::vector<std::int32_t>{0}));
}

TEST_F(PopulateFixture, FillWritesOnlyTheCellsTheGridHas) {
  // The matrix is larger than the grid here, so 2, 3 and 4 have no cell and must be dropped
  // without an access outside the grid.
  Give(FrameId::A, {{1, 2}, {3, 4}});
  ShapeGrid(core, FrameId::A, 1, 1, false);
  FillGrid(core, FrameId::A);
  EXPECT_EQ(Rows(FrameId::A), (std::vector<std::string>{"|1", "1|1"}));
  // Now the grid is larger than the matrix: the cells beyond the single 9 stay empty.
  Give(FrameId::A, {{9}});
  ShapeGrid(core, FrameId::A, 2, 2, false);
  FillGrid(core, FrameId::A);
  EXPECT_EQ(Rows(FrameId::A), (std::vector<std::string>{"|1|2", "1|9|", "2||"}));
}

TEST(ComputeColumnWidths, NarrowIsRoundedFromOnePointTwoTimesW0) {
  struct Case {
    std::int32_t w0, narrow, wide;
  };
  // 1.2 * 1003 = 1203.6 goes up to 1204, while 1.2 * 1001 = 1201.2 and 1.2 * 7 = 8.4 go down to
  // 1201 and 8, so neither cutting off nor always rounding up would pass.
  for (const Case c : {Case{1000, 1200, 2000}, Case{1003, 1204, 2006}, Case{1001, 1201, 2002}, Case{7, 8, 14}}) {
    Workbench wb;
    ComputeColumnWidths(wb, c.w0);
    EXPECT_EQ(wb.NarrowColumnWidth, c.narrow) << c.w0;
    EXPECT_EQ(wb.WideColumnWidth, c.wide) << c.w0;
  }
}

}  // namespace
}  // namespace mxb
