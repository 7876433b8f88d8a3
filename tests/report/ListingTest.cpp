/*
 * Checks how a listing turns items into lines of text: the form a number takes, the jump to column
 * 40, and what ends a line. The tests write items to a Listing and compare the strings that Finish
 * hands back whole, so each blank counts. Numbers carry their own leading sign column and trailing
 * blank, which is why the expected lines look unevenly spaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "report/Listing.h"

namespace mxb {
namespace {

struct NumberCase {
  double value;
  const char* item;
};

// A blank holds the place of the minus sign, and negative zero loses its sign. At most 15
// significant digits are written, so 1/3 stops after fifteen threes, and an exponent has its sign
// and at least two digits: 1e-5 becomes 1E-05.
TEST(ListingTest, NumberItemIsSignColumnDigitsAndOneBlank) {
  const std::vector<NumberCase> cases{
      {3.5, " 3.5 "},
      {-3.5, "-3.5 "},
      {0.0, " 0 "},
      {-0.0, " 0 "},
      {0.5, " 0.5 "},
      {-0.25, "-0.25 "},
      {1.0 / 3.0, " 0.333333333333333 "},
      {1e-5, " 1E-05 "},
      {-1e15, "-1E+15 "},
      {123456789012345.0, " 123456789012345 "},
      {-1.5e-300, "-1.5E-300 "},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberItem(c.value), c.item) << c.value;
}

TEST(ListingTest, CountItemsShareTheNumberForm) {
  // The integer form must agree with the one for doubles, down to the lowest 32-bit value, which
  // cannot be negated within its own type.
  EXPECT_EQ(NumberItem(std::int32_t{12}), " 12 ");
  EXPECT_EQ(NumberItem(std::int32_t{-1}), "-1 ");
  EXPECT_EQ(NumberItem(std::numeric_limits<std::int32_t>::min()), "-2147483648 ");
}

// A line of `n` characters, so the print position is column n + 1.
std::string Filler(std::size_t n) { return std::string(n, 'x'); }

struct ColumnCase {
  const char* name;
  std::function<void(Listing&)> write;
  std::vector<std::string> lines;
};

TEST(ListingTest, ColumnItemMovesToColumnFortyOfThisOrTheNextLine) {
  const std::vector<ColumnCase> cases{
      {"from an empty line",
       [](Listing& d) {
         d.Column();
         d.Text("X");
       },
       {std::string(39, ' ') + "X"}},
      {"from column 2",
       [](Listing& d) {
         d.Text("A");
         d.Column();
         d.Text("X");
       },
       {"A" + std::string(38, ' ') + "X"}},
      {"already at column 40: stays",
       [](Listing& d) {
         // 39 characters leave the print position at column 40, so nothing is added; with 40
         // characters it is at 41 and the item has to go to the next line.
         d.Text(Filler(39));
         d.Column();
         d.Text("X");
       },
       {Filler(39) + "X"}},
      {"beyond column 40: next line",
       [](Listing& d) {
         d.Text(Filler(40));
         d.Column();
         d.Text("X");
       },
       {Filler(40), std::string(39, ' ') + "X"}},
      {"two in a row stay put",
       [](Listing& d) {
         d.Column();
         d.Column();
         d.Text("X");
       },
       {std::string(39, ' ') + "X"}},
  };
  for (const ColumnCase& c : cases) {
    Listing d;
    c.write(d);
    EXPECT_EQ(d.Finish().All(), c.lines) << c.name;
  }
}

TEST(ListingTest, LinesEndOnlyWhenEndedAndEmptyLinesCount) {
  Listing d;
  d.Text("A(");
  d.Number(std::int32_t{1});
  d.Text(")=");
  d.Number(2.0);
  d.EndLine();
  d.EndLine();
  d.Text("open");
  EXPECT_EQ(d.lines().size(), 2u);  // the open line is not a line yet
  // Finish takes in the line still open, so "open" becomes the third line without an EndLine.
  const PrintLines lines = d.Finish();
  EXPECT_EQ(lines.All(), (std::vector<std::string>{"A( 1 )= 2 ", "", "open"}));
  EXPECT_TRUE(d.Finish().empty());  // a finished listing starts afresh
}

}  // namespace
}  // namespace mxb
