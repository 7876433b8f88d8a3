// The text of the project, matrix and LU-factor files: exact contents, the reading
// rules, the checks every reader makes, and numbers that come back bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "io/MatrixFormat.h"
#include "io/ProjectFormat.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Ends each line, the last one too, with CR LF, so the result is a complete file as the writers
// give it. An empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

// Takes the text while w is still alive, so the expected texts hold only if the writer has passed
// its output to the stream before its destructor runs.
template <class F>
std::string Written(F write) {
  std::ostringstream out;
  LineWriter w(out);
  write(w);
  return out.str();
}

// Lets a FileFormatError escape, which fails the calling test. Texts that are meant to be refused
// go through FaultOf instead.
Project ReadProjectText(const std::string& text) {
  std::istringstream in(text);
  return ReadProject(in);
}

std::string WrittenProject(const Project& p) {
  std::ostringstream out;
  WriteProject(out, p);
  return out.str();
}

// The fault a reader reports for text, or an empty message when it reads it.
template <class Read>
FileFormatError FaultOf(const std::string& text, Read read) {
  std::istringstream in(text);
  try {
    read(in);
  } catch (const FileFormatError& e) {
    // The caught error is returned as a value, so tests can look at its line and message. An
    // exception of another type is not caught here and fails the test.
    return e;
  }
  // Line -1 matches no expected line, as those start at 1, so a text that is read without a fault
  // fails the line checks of the tests that expect one.
  return FileFormatError("", -1);
}

// Reads the first item only and does not look at what follows it. The text needs no line end: the
// end of the stream ends the item too.
double Parsed(const std::string& text) {
  std::istringstream in(text);
  ItemReader r(in);
  return r.Number();
}

// Compares representations because == would call 0.0 and -0.0 equal, and the files must keep the
// sign of a zero.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(FileNumberText, IsWideTextWheneverThatReadsBackAndTheShortestExactTextOtherwise) {
  struct Case {
    double x;
    const char* text;
  };
  // At 15 digits 0.1 + 0.2 would be 0.3, which reads back as another double, so it needs 17
  // digits; 1.0 / 3.0 is exact with 16. The smallest denormal keeps its 15 digits although 5E-324
  // would also read back: the wide text wins whenever it is exact, and a shorter one is not looked
  // for.
  const Case cases[] = {
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e20, "1E+20"},
      {1.5e-5, "1.5E-05"},
      {123456789012345.0, "123456789012345"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.0 / 3.0 * 1e300, "6.666666666666667E+299"},
      {1e15 + 1, "1.000000000000001E+15"},
      {0.0, "0"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNumberText(c.x), c.text);
    // Parses the expected text, not the text just produced, so reading is checked on its own even
    // when the line above fails.
    EXPECT_TRUE(SameBits(Parsed(c.text), c.x)) << c.text;
  }
}

TEST(FileNumberText, EveryFiniteNumberComesBackBitForBit) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 bits(20261218);
  for (int k = 0; k < 200000; ++k) {
    const double x = std::bit_cast<double>(bits());
    // Random bits with all exponent bits set are infinities or NaNs, about one pattern in 2048.
    // The files have no text for them to come back from.
    if (!std::isfinite(x)) continue;
    const std::string text = FileNumberText(x);
    ASSERT_TRUE(SameBits(Parsed(text), x)) << text;
    // The longest form has a sign, 17 digits, a point and a five-character exponent:
    // -1.7976931348623157E+308 is 1 + 17 + 1 + 5 = 24 characters.
    ASSERT_LE(text.size(), 24u) << text;
  }
}

TEST(FileNumberText, IsWideTextForEveryNumberThatFifteenDigitsCarry) {
  std::mt19937_64 bits(7);
  std::uniform_int_distribution<int> digitsOf(1, 15);
  std::uniform_int_distribution<int> exponentOf(-30, 30);
  for (int k = 0; k < 200000; ++k) {
    // A decimal of at most 15 significant digits, and a raw bit pattern.
    const int digits = digitsOf(bits);
    // The remainder has at most 15 digits and substr keeps the leading ones, so 987654321 with
    // digits 3 and exponent -4 gives "987e-4". A remainder shorter than digits is kept whole.
    std::string text = std::to_string(bits() % 1000000000000000ull).substr(0, digits);
    text += 'e';
    text += std::to_string(exponentOf(bits));
    const double x[] = {Parsed(text), std::bit_cast<double>(bits())};
    for (double v : x) {
      // The comparison with 0.0 also passes over -0.0; both zeros have their own rows in the first
      // test of FileNumberText.
      if (!std::isfinite(v) || v == 0.0) continue;
      const std::string wide = WideText(v);
      // This is the rule itself: if the wide text gives the same bits, the file must use it
      // unchanged. The decimals built above have at most 15 digits and meet the condition, while
      // most raw bit patterns need more digits and are held only to the round trip below.
      if (SameBits(Parsed(wide), v)) {
        ASSERT_EQ(FileNumberText(v), wide) << text;
      }
      ASSERT_TRUE(SameBits(Parsed(FileNumberText(v)), v)) << text;
    }
  }
}

TEST(LineWriter, WritesTheSignColumnAndCrLfEnds) {
  // Number and integer lines keep the first column for the sign, a blank or a minus. Text lines
  // and comma lists start at once, which is why "3,0" has no blank in front.
  EXPECT_EQ(Written([](LineWriter& w) {
              w.NumberLine(1.5);
              w.NumberLine(-1.5);
              w.IntegerLine(2);
              w.IntegerLine(-1);
              w.TextLine("Positive definite");
              w.ListLine({"3", "0"});
            }),
            Lines({" 1.5", "-1.5", " 2", "-1", "Positive definite", "3,0"}));
}

TEST(ItemReader, TakesItemsAcrossCommasAndLineEndsWithBlanksAroundThem) {
  // Mixes what a reader has to take: blanks and tabs around items, CR LF and bare LF, numbers
  // without a digit before or after the point, a plus sign, and an empty line at the end.
  std::istringstream in("  2 ,\t3\r\n.5\r\n -0.25 \n1e3,+4,#TRUE#, Yes ,5.\r\n\r\n");
  ItemReader r(in);
  EXPECT_EQ(r.Count("a"), 2);
  EXPECT_EQ(r.Count("b"), 3);
  EXPECT_EQ(r.Number(), 0.5);
  EXPECT_EQ(r.Number(), -0.25);
  // line() tells where the item just taken stood, not where the next one starts: it is still 3
  // after -0.25, although that item ends its line.
  EXPECT_EQ(r.line(), 3);
  EXPECT_EQ(r.Number(), 1000);
  EXPECT_EQ(r.line(), 4);  // a bare LF ends a line too
  EXPECT_EQ(r.Integer("c"), 4);
  EXPECT_TRUE(r.Flag());
  EXPECT_EQ(r.Text("d"), "Yes");
  EXPECT_EQ(r.Number(), 5);
  // Only the empty last line is left here, and that counts as the end, not as unexpected content.
  r.ExpectEnd();
}

TEST(ItemReader, RefusesWhatIsNotTheItemAskedFor) {
  struct Case {
    const char* text;
    int kind;  // 0 count, 1 number, 2 flag
    const char* said;
  };
  // An empty text and a lone comma are different faults: the first has no item at all, the second
  // has an empty one. A count takes digits only, so "2.0" is refused although its value is whole,
  // and flags must be in capitals. A CR without LF stays inside the item and is shown as a
  // question mark in the message.
  const Case cases[] = {
      {"abc", 1, "not \"abc\""},
      {"1.2.3", 1, "not \"1.2.3\""},
      {"1e", 1, "not \"1e\""},
      {"1e999", 1, "beyond the range"},
      {"-1e999", 1, "beyond the range"},
      {"NaN", 1, "not \"NaN\""},
      {"", 1, "the file ends"},
      {",", 1, "not \"\""},
      {"-1", 0, "negative"},
      {"2.0", 0, "whole number"},
      {"99999999999", 0, "too large"},
      {"#MAYBE#", 2, "#TRUE# or #FALSE#"},
      {"#true#", 2, "not \"#true#\""},
      {"1\r2", 1, "not \"1?2\""},
  };
  for (const Case& c : cases) {
    const FileFormatError e = FaultOf(c.text, [&](std::istream& in) {
      ItemReader r(in);
      if (c.kind == 0) r.Count("the row count");
      if (c.kind == 1) r.Number();
      if (c.kind == 2) r.Flag();
    });
    EXPECT_EQ(e.line(), 1) << c.text;
    EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.text << ": " << e.what();
  }
}

// The boxes and the files read numbers through one conversion: wherever the file's
// stricter syntax takes a text, it gives the same bits as a box would, and a text
// beyond the range is refused by both.
TEST(ItemReader, ReadsEveryNumberToTheBitsABoxReadsItAs) {
  // Several texts stand on either side of a rounding border. 1.7976931348623158e308 still rounds
  // down to the largest double, while ...159e308 lies past the halfway point and is out of range.
  // 2.4703282292062328e-324 is just over half the smallest denormal and rounds up to it;
  // ...327e-324 is just under and rounds to zero. The digits in front of e288 count toward the
  // range as well as the exponent.
  const char* texts[] = {
      "0.1", "-0.11764705882352941", "-0.1176470", ".5", "5.", "+7", "-0", "0e999999999999",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "4.9406564584124654e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
      "-1e-400", "0.000000000000000000001e-310", "100000000000000000000e288",
      "1000000000000000000000e288", "1e309", "-1e309", "123456789012345678901234567890",
      "2.2250738585072011e-308", "1E+100", "9e-99999999999",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::optional<double> box = LeadingNumber(text);
    std::istringstream in(std::string(text) + "\r\n");
    ItemReader r(in);
    // The box decides what is expected: when it gives no number, the file reader has to throw, and
    // there is no value to compare.
    if (!box) {
      EXPECT_THROW(r.Number(), FileFormatError);
      continue;
    }
    const double file = r.Number();
    // Comparing the bits tells "-0" from "0", which a comparison of the doubles would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(file), std::bit_cast<std::uint64_t>(*box));
  }
}

TEST(ItemReader, StopsAtAnOverlongItemInsteadOfGatheringIt) {
  // Three ways to get an item without an end: digits, CRs that no LF follows, and NUL bytes. The
  // explicit length lets the string hold NULs throughout.
  for (char c : {'7', '\r', '\0'}) {
    const std::string junk(10'000'000, c);
    const FileFormatError e = FaultOf(junk, [](std::istream& in) { ItemReader(in).Number(); });
    // The limit of 200 in the message shows that the reader gave up early and did not collect ten
    // million bytes. The trace prints the character's code because CR and NUL are not visible.
    EXPECT_NE(std::string(e.what()).find("longer than 200"), std::string::npos) << int(c);
  }
}

TEST(MatrixFile, HoldsOneBlockRowByRowOrAListWithColumnCountZero) {
  EXPECT_EQ(Written([](LineWriter& w) {
              WriteMatrixBlock(w, Rows({{1, 2, 3}, {4, 5, 6}}), false);
            }),
            Lines({"2,3", " 1", " 2", " 3", " 4", " 5", " 6"}));
  // The solution of a system with three unknowns.
  EXPECT_EQ(Written([](LineWriter& w) {
              WriteMatrixBlock(w, Rows({{1}, {-2}, {0.5}}), true);
            }),
            Lines({"3,0", " 1", "-2", " 0.5"}));

  std::istringstream in(Lines({"2,3", " 1", " 2", " 3", " 4", " 5", " 6"}));
  const MatrixBlock b = ReadMatrixFile(in);
  EXPECT_FALSE(b.list);
  EXPECT_EQ(b.values, Rows({{1, 2, 3}, {4, 5, 6}}));
  // The reader does not need the sign column, so ".5" is taken at the start of a line. Column
  // count 0 comes back as a matrix with one column and list set, which is how a list stays
  // distinct from a block of 3,1.
  std::istringstream list(Lines({"3,0", " 1", "-2", ".5"}));
  const MatrixBlock l = ReadMatrixFile(list);
  EXPECT_TRUE(l.list);
  EXPECT_EQ(l.values, Rows({{1}, {-2}, {0.5}}));
}

TEST(MatrixFile, RefusesCountsBeyondTheLimitAndAnythingAfterTheBlock) {
  struct Case {
    std::string text;
    std::int64_t line;
    const char* said;
  };
  const Case cases[] = {
      {Lines({"2000000000,2000000000"}), 1, "larger than the 16777216"},
      {Lines({"4097,4097"}), 1, "larger than the 16777216"},
      {Lines({"-1,2"}), 1, "negative"},
      {Lines({"1,1", " 1", " 2"}), 3, "unexpected content"},
      {Lines({"2,2", " 1", " 2", " 3"}), 5, "the file ends"},
      // A project is no matrix file.
      {Lines({"#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#"}), 1, "whole number"},
  };
  for (const Case& c : cases) {
    const FileFormatError e = FaultOf(c.text, [](std::istream& in) { ReadMatrixFile(in); });
    EXPECT_EQ(e.line(), c.line) << c.text;
    EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
  }
}

// L and U are of order 2, and the map is a column of row numbers counted from 1. The members are
// given in the order L, U, map.
LUFactors Factors() {
  return {Rows({{1, 0}, {0.5, 1}}), Rows({{2, 4}, {0, -1}}), Rows({{2}, {1}})};
}

TEST(LUFile, HoldsFiveCountsThenLUAndTheMap) {
  // The first two counts belong to L, the next two to U, and the last is the length of the map.
  // The values then follow row by row, one to a line.
  const std::string text = Written([](LineWriter& w) { WriteLUSection(w, Factors()); });
  EXPECT_EQ(text,
            Lines({"2,2,2,2,2", " 1", " 0", " 0.5", " 1", " 2", " 4", " 0", "-1", " 2", " 1"}));
  std::istringstream in(text);
  const LUFactors lu = ReadLUFile(in);
  EXPECT_EQ(lu.L, Factors().L);
  EXPECT_EQ(lu.U, Factors().U);
  EXPECT_EQ(lu.map, Factors().map);
}

TEST(LUFile, RefusesAUThatIsNotSquareAndFactorsThatDoNotBelongTogether) {
  // U would have 3 rows and 2 columns. Nothing follows the counts, so the fault must be found from
  // them before an element is read.
  const FileFormatError notSquare =
      FaultOf(Lines({"3,3,3,2,3"}), [](std::istream& in) { ReadLUFile(in); });
  EXPECT_TRUE(notSquare.uFactorNotSquare());
  EXPECT_EQ(std::string(notSquare.what()), kUFactorNotSquare);

  // U is square in all three, so the other fault must be reported: L of order 2 beside U of order
  // 3, a map of 2 rows for order 3, and an empty L and map beside a U of order 1.
  const char* mismatched[] = {"2,2,3,3,3", "3,3,3,3,2", "0,0,1,1,0"};
  for (const char* counts : mismatched) {
    const FileFormatError e = FaultOf(Lines({counts}), [](std::istream& in) { ReadLUFile(in); });
    EXPECT_FALSE(e.uFactorNotSquare());
    EXPECT_NE(std::string(e.what()).find("one order n"), std::string::npos) << counts;
  }
  // The map names rows of the factors.
  const FileFormatError map =
      FaultOf(Lines({"1,1,1,1,1", " 1", " 2", " 2"}), [](std::istream& in) { ReadLUFile(in); });
  EXPECT_NE(std::string(map.what()).find("row number from 1 to 1"), std::string::npos);
  EXPECT_EQ(map.line(), 4);
}

TEST(SystemFile, EndsAfterTheModeLineButInMode1WhereTheLUSectionFollows) {
  SystemSection s;
  s.system = Rows({{1, 2, 3}, {4, 5, 6}});
  for (int mode : {0, 2}) {
    s.mode = mode;
    const std::string text = Written([&](LineWriter& w) { WriteSystemSection(w, s); });
    EXPECT_EQ(text, Lines({"2,3", " 1", " 2", " 3", " 4", " 5", " 6", mode == 0 ? " 0" : " 2"}));
  }
  // In mode 1 the system block is a single column with as many rows as the factors have, here 2.
  SystemSection byLU;
  byLU.system = Rows({{7}, {8}});
  byLU.mode = 1;
  byLU.lu = Factors();
  const std::string text = Written([&](LineWriter& w) { WriteSystemSection(w, byLU); });
  EXPECT_EQ(text, Lines({"2,1", " 7", " 8", " 1", "2,2,2,2,2", " 1", " 0", " 0.5", " 1", " 2", " 4",
                         " 0", "-1", " 2", " 1"}));
  std::istringstream in(text);
  const SystemSection back = ReadSystemFile(in);
  EXPECT_EQ(back.system, byLU.system);
  ASSERT_TRUE(back.lu.has_value());
  EXPECT_EQ(back.lu->U, Factors().U);

  // In turn: a single column in mode 0, the unknown modes 3 and -1, and a list where a matrix is
  // needed.
  const char* refused[] = {"2,1\r\n 7\r\n 8\r\n 0\r\n", "1,2\r\n 1\r\n 2\r\n 3\r\n",
                           "1,2\r\n 1\r\n 2\r\n-1\r\n", "2,0\r\n 1\r\n 2\r\n 0\r\n"};
  for (const char* t : refused) {
    const FileFormatError e = FaultOf(t, [](std::istream& file) { ReadSystemFile(file); });
    // FaultOf gives -1 for a text that was read, so a positive line proves that it was refused.
    EXPECT_GT(e.line(), 0) << t;
  }
}

// A project in which every section is present.
Project FullProject() {
  Project p;
  p.flags.fill(true);
  for (FrameId f : {FrameId::A, FrameId::B, FrameId::Sum, FrameId::Difference, FrameId::Product,
                    FrameId::L, FrameId::U, FrameId::Q, FrameId::R, FrameId::Inverse,
                    FrameId::Adjoint, FrameId::Transpose, FrameId::Created}) {
    // The first element differs from frame to frame, so a block read into the wrong frame is
    // noticed. The second row holds a number that needs 17 digits and one that needs an exponent.
    p.block(f) = Rows({{1.0 + Index(f), -0.5}, {0.1 + 0.2, 1e-300}});
  }
  p.block(FrameId::Exchanges) = Rows({{2}, {1}});
  p.block(FrameId::Solution) = Rows({{3}, {4}});
  p.determinant = -2.5;
  p.trace = 1.0 / 3.0;
  p.definiteness = "Positive definite";
  p.symmetry = "No";
  // The parts must agree, as the reader checks them against each other: found is the number of
  // rows in the three columns, converged counts the statuses that are 0, and the second column of
  // vectors is zero because the second eigenvalue has status 1.
  EigenSection e;
  e.errorBound = 0.001;
  e.cycleLimit = 100;
  e.shiftCriterion = 0.1;
  e.additionalShift = 0.001;
  e.found = 3;
  e.eigenvalues = Rows({{5}, {-1}, {2}});
  e.statuses = Rows({{0}, {1}, {0}});
  e.positions = Rows({{1}, {2}, {3}});
  e.converged = 2;
  e.order = 3;
  e.vectors = Rows({{0.6, 0, 0.8}, {0.8, 0, -0.6}, {0, 0, 0}});
  p.eigen = e;
  SystemSection s;
  s.system = Rows({{9}, {10}});
  s.mode = 1;
  s.lu = Factors();
  p.system = s;
  return p;
}

TEST(ProjectFile, OnlyAGivesTheFlagLinesAndItsBlock) {
  Project p;
  // The flag decides what a reader expects and the block holds the values, so a test has to set
  // both. The 20 flags go out in lines of 6, 6 and 8.
  p.setFlag(ProjectFlag::A, true);
  p.block(FrameId::A) = Rows({{1, 2}, {3, 4}});
  EXPECT_EQ(WrittenProject(p),
            Lines({"#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#",
                   "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#",
                   "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#", "2,2", " 1",
                   " 2", " 3", " 4"}));
}

TEST(ProjectFile, EigenVectorsAreWrittenOnlyForConvergedColumnsAndReadBackIntoThem) {
  Project p;
  p.setFlag(ProjectFlag::Eigenvalues, true);
  p.setFlag(ProjectFlag::Eigenvectors, true);
  p.eigen = FullProject().eigen;
  const std::string text = WrittenProject(p);
  // No digit comes before this section, since the flag lines hold words only, so the first match
  // is the error bound that opens it.
  const std::string section = text.substr(text.find("0.001,"));
  // The block is announced as 3,3, but only six numbers follow: three rows with the two converged
  // columns. Row one, 0.6 0 0.8, becomes 0.6 and 0.8.
  EXPECT_EQ(section, Lines({"0.001,100,0.1,0.001,3", "3,1", "5,0,1", "-1,1,2", "2,0,3", " 2", "3,3",
                            " 0.6", " 0.8", " 0.8", "-0.6", " 0", " 0"}));
  const Project back = ReadProjectText(text);
  ASSERT_TRUE(back.eigen.has_value());
  // The column left out comes back as zeros, so this equality needs the zero column that
  // FullProject gives the eigenvalue that did not converge.
  EXPECT_EQ(back.eigen->vectors, p.eigen->vectors);
  EXPECT_EQ(back.eigen->statuses, p.eigen->statuses);
}

TEST(ProjectFile, EverySectionComesBackAsItWasWritten) {
  const Project p = FullProject();
  const std::string text = WrittenProject(p);
  const Project back = ReadProjectText(text);
  EXPECT_EQ(back.flags, p.flags);
  for (int i = 0; i < kFrameCount; ++i) {
    EXPECT_EQ(back.blocks[static_cast<std::size_t>(i)], p.blocks[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(back.determinant, p.determinant);
  EXPECT_EQ(back.trace, p.trace);
  EXPECT_EQ(back.definiteness, p.definiteness);
  EXPECT_EQ(back.symmetry, p.symmetry);
  EXPECT_EQ(back.system->lu->map, p.system->lu->map);
  // Writing the result again also covers the parts not compared one by one above, such as the
  // eigenvalue section.
  EXPECT_EQ(WrittenProject(back), text);
}

TEST(ProjectFile, EveryTruncationIsReportedWithItsLine) {
  const std::string text = WrittenProject(FullProject());
  // Cut after every line but the last, and in the middle of a line.
  std::int64_t line = 0;
  // The cut falls after a CR LF, so the text keeps whole lines and the next item is what is
  // missing. The loop stops at the last line end, where the text would be complete.
  for (std::size_t end = text.find("\r\n"); end + 2 < text.size();
       end = text.find("\r\n", end + 2)) {
    ++line;
    const FileFormatError e =
        FaultOf(text.substr(0, end + 2), [](std::istream& in) { ReadProject(in); });
    EXPECT_NE(std::string(e.what()).find("the file ends"), std::string::npos)
        << "after line " << line << ": " << e.what();
    EXPECT_EQ(e.line(), line + 1);
  }
  // Makes sure that the loop really went through a long file.
  EXPECT_GT(line, 60);
}

TEST(ProjectFile, BrokenFilesAreReportedWithWhatIsWrongAndTheLine) {
  const std::string flags =
      Lines({"#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#",
             "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#",
             "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#"});
  std::string junk;
  std::mt19937 bytes(7);
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>(bytes());
  struct Case {
    std::string text;
    std::int64_t line;
    const char* said;
  };
  // A last line without its end is refused even when it reads as a number, since " 0.5" may be
  // what is left of " 0.57". The row with junk names no message, because only the line and the
  // presence of some message are fixed for it.
  const Case cases[] = {
      {"", 1, "the file ends"},
      {flags + Lines({"2,2", " 1", " x", " 3", " 4"}), 6, "not \"x\""},
      {"#MAYBE#" + flags.substr(6), 1, "#TRUE# or #FALSE#"},
      {flags + Lines({"-1,2"}), 4, "negative"},
      {flags + Lines({"2000000000,2"}), 4, "larger than"},
      {flags + Lines({"2,0", " 1", " 2"}), 4, "should be a matrix"},
      {junk, 1, ""},
      // CR on its own is no line end: the first line runs into the second.
      {"#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r#FALSE#\r\n", 1, "#TRUE# or #FALSE#"},
      // The program ends every line: a last line without its end was cut.
      {flags + "1,1\r\n 0.5", 5, "has been cut short"},
      {flags + Lines({"1,1", " 1", "junk"}), 6, "unexpected content"},
  };
  for (const Case& c : cases) {
    const FileFormatError e = FaultOf(c.text, [](std::istream& in) { ReadProject(in); });
    EXPECT_EQ(e.line(), c.line) << e.what();
    // An empty said is found in any message, so this check is what asks for a text in the junk
    // row.
    EXPECT_NE(std::string(e.what()), "") << c.text.substr(0, 40);
    EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
  }
}

TEST(ProjectFile, RefusesSectionsThatWouldNotFitTogether) {
  Project p;
  p.setFlag(ProjectFlag::LU, true);
  p.setFlag(ProjectFlag::Exchanges, true);
  p.block(FrameId::L) = Rows({{1}});
  p.block(FrameId::U) = Rows({{1}});
  // Two entries allow the row numbers 1 and 2, so 3 is out of range. WriteProject writes it all
  // the same; the reader is what refuses it.
  p.block(FrameId::Exchanges) = Rows({{3}, {1}});
  const FileFormatError map = FaultOf(WrittenProject(p), [](std::istream& in) { ReadProject(in); });
  EXPECT_NE(std::string(map.what()).find("no row number from 1 to 2"), std::string::npos)
      << map.what();

  Project eigen;
  eigen.setFlag(ProjectFlag::Eigenvalues, true);
  eigen.eigen = FullProject().eigen;
  const std::string text = WrittenProject(eigen);
  struct Edit {
    const char* from;
    const char* to;
    const char* said;
  };
  // Each edit changes one number and leaves the rest, so the section contradicts itself: with two
  // statuses of 0, a converged count of 1 must be refused in favour of 2. The line ends in the
  // patterns keep them from matching inside a longer line.
  const Edit edits[] = {
      {"-1,1,2", "-1,7,2", "0, 1 or -1"},
      {"\r\n 2\r\n", "\r\n 1\r\n", "should be 2"},
      {"3,1\r\n", "3,2\r\n", "counted 3,1"},
      {"\r\n3,3\r\n", "\r\n2,3\r\n", "cannot belong"},
      {"0.001,3", "0.001,5000", "cannot have 5000 eigenvalues"},
  };
  for (const Edit& e : edits) {
    std::string broken = text;
    // A pattern that no longer occurs in the text makes replace throw, so an edit cannot go stale
    // unnoticed when the format changes.
    broken.replace(broken.find(e.from), std::strlen(e.from), e.to);
    const FileFormatError fault = FaultOf(broken, [](std::istream& in) { ReadProject(in); });
    EXPECT_NE(std::string(fault.what()).find(e.said), std::string::npos) << fault.what();
  }
}

// The fuzz targets start from these; each must be a file the readers take.
TEST(SeedCorpus, EverySeedIsAValidFile) {
  // The corpus is found from the path of this source file, so the test needs the source tree at
  // the place where it was compiled.
  const std::filesystem::path corpus =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus";
  int seen = 0;
  for (const char* kind : {"project", "matrix", "lu"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / kind)) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The leading byte of a matrix seed is not part of the file and is cut off for the reader,
      // but text keeps it for the choice below.
      std::istringstream in(std::string(kind) == "matrix" ? text.substr(1) : text);
      SCOPED_TRACE(entry.path().string());
      const std::string k = kind;
      if (k == "project") {
        EXPECT_NO_THROW(ReadProject(in));
      } else if (k == "lu") {
        EXPECT_NO_THROW(ReadLUFile(in));
      } else if ((text[0] & 1) != 0) {  // a matrix seed's first byte chooses its reader
        EXPECT_NO_THROW(ReadSystemFile(in));
      } else {
        EXPECT_NO_THROW(ReadMatrixFile(in));
      }
      ++seen;
    }
  }
  // A missing folder already makes directory_iterator throw; this catches folders that are there
  // but empty.
  EXPECT_GE(seen, 3);
}

}  // namespace
}  // namespace mxb
