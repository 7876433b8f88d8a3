/*
 * Checks a grid's cells by themselves: texts, text colours, column widths, sizes and the current
 * cell. Each test builds a GridState, gives it a size, then writes, resizes and reads back; the
 * long random test compares it with a plain vector that takes the same steps. Row 0 and column 0
 * are the fixed cells, so data cells begin at (1, 1).
 */
#include "core/grids/Grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mxb {
namespace {

// Lists the texts row by row, so that cell (r, c) stands at r * cols + c and one comparison covers
// the whole grid.
std::vector<std::string> Texts(const GridState& g) {
  std::vector<std::string> texts;
  for (std::int32_t r = 0; r < g.rows(); ++r) {
    for (std::int32_t c = 0; c < g.cols(); ++c) texts.emplace_back(g.CellText(r, c));
  }
  return texts;
}

TEST(GridState, ResizeKeepsTheCellsInsideAndEmptiesTheRest) {
  GridState g;
  g.Resize(3, 3);
  for (std::int32_t r = 0; r < 3; ++r) {
    for (std::int32_t c = 0; c < 3; ++c) g.SetText(r, c, std::to_string(10 * r + c));
  }
  g.Resize(2, 4);
  EXPECT_EQ(Texts(g), (std::vector<std::string>{"0", "1", "2", "", "10", "11", "12", ""}));
  // Cells dropped by a smaller size do not come back when it grows again.
  g.Resize(3, 3);
  EXPECT_EQ(Texts(g), (std::vector<std::string>{"0", "1", "2", "10", "11", "12", "", "", ""}));
}

TEST(GridState, TextsSurviveAnyMixOfRewritesAndResizes) {
  // Texts grow, shrink and move between cells while the table of texts rehashes.
  GridState g;
  std::int32_t rows = 7;
  std::int32_t cols = 5;
  g.Resize(rows, cols);
  std::vector<std::string> expected(static_cast<std::size_t>(rows * cols));
  // A fixed seed, so that a failing run can be repeated.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 20000; ++step) {
    const std::int32_t r = pick(rows);
    const std::int32_t c = pick(cols);
    auto& cell = expected[static_cast<std::size_t>(r * cols + c)];
    // On average one step in ten copies a cell, one resizes, and the other eight write a text of 0
    // to 39 equal letters.
    switch (pick(10)) {
      case 0: {  // copy another cell's text, which lives in the same table
        const std::int32_t r2 = pick(rows);
        const std::int32_t c2 = pick(cols);
        cell = expected[static_cast<std::size_t>(r2 * cols + c2)];
        // CellText may hand over a view into the storage that SetText is about to change, so the
        // text must survive its own rewriting, also when both cells are the same one.
        g.SetText(r, c, g.CellText(r2, c2));
        break;
      }
      case 1: {
        const std::int32_t newRows = 1 + pick(9);
        const std::int32_t newCols = 1 + pick(9);
        std::vector<std::string> kept(static_cast<std::size_t>(newRows * newCols));
        for (std::int32_t i = 0; i < std::min(rows, newRows); ++i) {
          for (std::int32_t j = 0; j < std::min(cols, newCols); ++j) {
            // The row length changes, so kept cells move: with cols 5 and newCols 3, cell (1, 2)
            // goes from place 7 to place 5.
            kept[static_cast<std::size_t>(i * newCols + j)] = expected[static_cast<std::size_t>(i * cols + j)];
          }
        }
        expected = std::move(kept);
        rows = newRows;
        cols = newCols;
        g.Resize(rows, cols);
        break;
      }
      default:
        cell = std::string(static_cast<std::size_t>(pick(40)), static_cast<char>('a' + pick(26)));
        g.SetText(r, c, cell);
    }
  }
  ASSERT_EQ(g.rows(), rows);
  ASSERT_EQ(g.cols(), cols);
  EXPECT_EQ(Texts(g), expected);
}

TEST(GridState, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
  GridState g;
  g.Resize(2, 2);
  // The revision tells of changes, so ignored writes must not raise it.
  const std::uint64_t before = g.revision;
  g.SetText(2, 0, "x");
  g.SetText(0, -1, "x");
  g.SetColumnWidth(5, 100);
  g.SetCellTextColour(-1, 0, kRed);
  EXPECT_EQ(g.revision, before);
  EXPECT_EQ(g.CellText(2, 0), "");
  EXPECT_EQ(g.CellText(0, 2), "");
  EXPECT_EQ(g.ColumnWidth(5), 0);
  EXPECT_EQ(Texts(g), (std::vector<std::string>{"", "", "", ""}));
}

TEST(GridState, TextColoursDefaultByCellKindAndFollowTheSize) {
  GridState g;
  g.Resize(4, 3);
  g.SetTextColour(kBlue);
  g.SetCellTextColour(0, 2, kRed);
  g.SetCellTextColour(3, 2, kRed);
  EXPECT_EQ(g.TextColour(0, 0), kBlack);  // fixed cells keep black
  EXPECT_EQ(g.TextColour(2, 0), kBlack);
  EXPECT_EQ(g.TextColour(2, 1), kBlue);
  EXPECT_EQ(g.TextColour(0, 2), kRed);
  EXPECT_EQ(g.TextColour(3, 2), kRed);
  g.Resize(3, 3);
  g.Resize(4, 3);
  EXPECT_EQ(g.TextColour(0, 2), kRed);
  EXPECT_EQ(g.TextColour(3, 2), kBlue);  // dropped with its cell
}

TEST(GridState, ResizeMovesTheCurrentCellInside) {
  GridState g;
  g.Resize(6, 6);
  g.currentRow = 5;
  g.currentCol = 4;
  g.Resize(3, 6);
  EXPECT_EQ(g.currentRow, 2);
  EXPECT_EQ(g.currentCol, 4);
  g.Resize(1, 1);  // no data cell left: the current cell is the last there is
  EXPECT_EQ(g.currentRow, 0);
  EXPECT_EQ(g.currentCol, 0);
  g.Resize(4, 4);
  // Once data cells exist again, the current cell leaves the headers for (1, 1).
  EXPECT_EQ(g.currentRow, 1);
  EXPECT_EQ(g.currentCol, 1);
}

}  // namespace
}  // namespace mxb
