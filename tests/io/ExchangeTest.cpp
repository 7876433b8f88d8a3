#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Lifecycle.h"
#include "io/ExchangeFiles.h"
#include "io/MatrixExchange.h"
#include "io/MatrixFormat.h"
#include "support/FileBench.h"

namespace mxb {
namespace {

using test::FileBench;
using test::SameBits;

Matrix Rows(std::initializer_list<std::initializer_list<double>> rows) {
  Matrix m(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows.begin()->size()));
  std::int32_t i = 0;
  for (const auto& row : rows) {
    ++i;
    std::int32_t j = 0;
    for (double x : row) m(i, ++j) = x;
  }
  return m;
}

struct ReadCase {
  const char* name;
  std::string text;
  Matrix expected;
  std::size_t notes = 0;
};

TEST(ExchangeRead, DelimitedText) {
  const std::vector<ReadCase> cases{
      {"commas", "1,2,3\n4,5,6\n", Rows({{1, 2, 3}, {4, 5, 6}})},
      {"tabs and CR LF", "1\t-2.5\r\n3E2\t.5\r\n", Rows({{1, -2.5}, {300, 0.5}})},
      {"semicolons with decimal commas", "1,5;2\n-0,25;3\n", Rows({{1.5, 2}, {-0.25, 3}})},
      {"a header row", "x,y\n1,2\n", Rows({{1, 2}}), 1},
      {"quoted fields", "\"a\",\"b, c\"\n\"1\",\" 2 \"\n", Rows({{1, 2}}), 1},
      {"a quoted decimal comma", "\"1,5\";\"2\"\n", Rows({{1.5, 2}})},
      {"one column", "1\n2\n3\n", Rows({{1}, {2}, {3}})},
      {"a byte-order mark and empty lines at the end", "\xEF\xBB\xBF" "7,8\n\n\n", Rows({{7, 8}})},
      {"blanks around entries", " 1 , 2 \n", Rows({{1, 2}})},
      {"negative zero", "-0,0\n", Rows({{-0.0, 0.0}})},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    const ImportedMatrix m = ReadExchangeFile(in);
    EXPECT_TRUE(SameBits(m.values, c.expected));
    EXPECT_EQ(m.notes.size(), c.notes);
  }
}

TEST(ExchangeRead, MatrixMarket) {
  const std::vector<ReadCase> cases{
      {"coordinate real general",
       "%%MatrixMarket matrix coordinate real general\n% a comment\n2 3 2\n1 1 1.5\n2 3 -4\n",
       Rows({{1.5, 0, 0}, {0, 0, -4}})},
      {"integer, upper-case words", "%%MatrixMarket MATRIX Coordinate Integer General\n2 2 1\n2 1 7\n",
       Rows({{0, 0}, {7, 0}})},
      {"pattern", "%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 2\n2 1\n", Rows({{0, 1}, {1, 0}})},
      {"symmetric, mirrored", "%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n1 1 2\n2 1 3\n",
       Rows({{2, 3}, {3, 0}})},
      {"skew-symmetric, negated", "%%MatrixMarket matrix coordinate real skew-symmetric\n3 3 1\n3 1 5\n",
       Rows({{0, 0, -5}, {0, 0, 0}, {5, 0, 0}})},
      {"array, column by column", "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n4\n",
       Rows({{1, 3}, {2, 4}})},
      {"array symmetric", "%%MatrixMarket matrix array real symmetric\n2 2\n1\n2\n3\n", Rows({{1, 2}, {2, 3}})},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    EXPECT_TRUE(SameBits(ReadExchangeFile(in).values, c.expected));
  }
}

struct BadCase {
  const char* name;
  std::string text;
  std::int64_t line;
  const char* words;  // part of the message
};

TEST(ExchangeRead, BadFilesAreRefusedWithTheirLine) {
  const std::string mm = "%%MatrixMarket matrix coordinate real general\n";
  const std::vector<BadCase> cases{
      {"ragged row", "1,2\n3\n", 2, "1 entries where line 1 has 2"},
      {"empty entry", "1,,3\n", 1, "entry 2 is empty"},
      {"not a number", "1,2\n3,abc\n", 2, "not a number: \"abc\""},
      {"beyond the range", "1,1E999\n", 1, "beyond the range"},
      {"unclosed quote", "\"1,2\n", 1, "not closed"},
      {"empty line inside", "1\n\n2\n", 2, "empty line"},
      {"nothing", "\n\n", 2, "no numbers"},
      {"complex", "%%MatrixMarket matrix coordinate complex general\n1 1 1\n1 1 1 0\n", 1, "complex"},
      {"hermitian", "%%MatrixMarket matrix coordinate real hermitian\n", 1, "Hermitian"},
      {"index outside", mm + "2 2 1\n3 1 1\n", 3, "from 1 to 2"},
      {"given twice", mm + "2 2 2\n1 1 1\n1 1 2\n", 4, "second time"},
      {"too few", mm + "2 2 2\n1 1 1\n", 3, "after 1 of its 2 entries"},
      {"too many", mm + "2 2 1\n1 1 1\n2 2 2\n", 4, "more entries follow"},
      {"too large", mm + "100000 100000 1\n1 1 1\n", 2, "16777216 entries"},
      {"symmetric not square", "%%MatrixMarket matrix coordinate real symmetric\n2 3 0\n", 2, "square"},
      {"upper entry of a symmetric file",
       "%%MatrixMarket matrix coordinate real symmetric\n2 2 1\n1 2 1\n", 3, "below the diagonal"},
      {"integer field with a fraction", "%%MatrixMarket matrix array integer general\n1 1\n1.5\n", 3, "whole number"},
      {"no size line", mm + "% only comments\n", 2, "size line"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    try {
      ReadExchangeFile(in);
      ADD_FAILURE() << "read";
    } catch (const FileFormatError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// Every bit comes back: the writers give each double's shortest round-trip digits.
TEST(ExchangeRead, WrittenMatricesReadBackBitForBit) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-1070, 1020);
  const double specials[] = {-0.0, 0.0, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::min(), 0.1};
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{17, 2}}) {
    Matrix m(rows, cols);
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = std::ldexp(entry(random), scale(random));
    }
    for (std::size_t k = 0; k < std::size(specials) && k < static_cast<std::size_t>(rows * cols); ++k) {
      m.data()[k] = specials[k];
    }
    for (ExchangeForm form : {ExchangeForm::Csv, ExchangeForm::MatrixMarket}) {
      std::ostringstream out;
      form == ExchangeForm::Csv ? WriteCsv(out, m) : WriteMatrixMarket(out, m);
      std::istringstream in(out.str());
      EXPECT_TRUE(SameBits(ReadExchangeFile(in).values, m)) << out.str();
    }
  }
}

struct ExchangeFiles : FileBench {
  Matrix A() const { return core.wb.slot(FrameId::A).data; }
};

TEST_F(ExchangeFiles, ImportReplacesTheTargetAndSaysWhatItSkipped) {
  Write(Path("m.csv"), "a;b\n1,5;2\n3;4\n");
  ASSERT_TRUE(ImportExchangeFile(core, FrameId::A, Path("m.csv")));
  EXPECT_TRUE(SameBits(A(), Rows({{1.5, 2}, {3, 4}})));
  EXPECT_EQ(core.main[ctl::txtRowsA].text, "2");
  EXPECT_TRUE(core.grids.Get(FrameId::A).window.visible);
  EXPECT_NE(desktop.lastText().find("Line 1 holds column names"), std::string::npos);

  Write(Path("s.mtx"), "%%MatrixMarket matrix array real general\n2 3\n1\n2\n3\n4\n5\n6\n");
  ASSERT_TRUE(ImportExchangeFile(core, FrameId::System, Path("s.mtx")));
  EXPECT_TRUE(SameBits(core.wb.slot(FrameId::System).data, Rows({{1, 3, 5}, {2, 4, 6}})));
  EXPECT_EQ(core.main[ctl::txtEquations].text, "2");
}

TEST_F(ExchangeFiles, ARefusedFileChangesNothing) {
  Write(Path("good.csv"), "1,2\n3,4\n");
  ASSERT_TRUE(ImportExchangeFile(core, FrameId::A, Path("good.csv")));
  const Matrix before = A();
  const std::size_t messages = desktop.messages.size();
  Write(Path("bad.csv"), "1,2\n3,x\n");
  EXPECT_FALSE(ImportExchangeFile(core, FrameId::A, Path("bad.csv")));
  EXPECT_TRUE(SameBits(A(), before));
  ASSERT_EQ(desktop.messages.size(), messages + 1);
  EXPECT_NE(desktop.lastText().find("bad.csv"), std::string::npos);
  EXPECT_NE(desktop.lastText().find("line 2"), std::string::npos) << desktop.lastText();
}

TEST_F(ExchangeFiles, ExportWritesWhatImportReadsBack) {
  Write(Path("m.csv"), "0.1,-0\n1E-300,7\n");
  ASSERT_TRUE(ImportExchangeFile(core, FrameId::A, Path("m.csv")));
  const Matrix a = A();
  Answer(Path("out.mtx"));
  ExportMatrix(core, FrameId::A, ExchangeForm::MatrixMarket);
  Answer(Path("out.csv"));
  ExportMatrix(core, FrameId::A, ExchangeForm::Csv);
  EXPECT_EQ(Contents(Path("out.csv")), "0.1,-0\n1e-300,7\n");
  for (const char* name : {"out.mtx", "out.csv"}) {
    ASSERT_TRUE(ImportExchangeFile(core, FrameId::B, Path(name)));
    EXPECT_TRUE(SameBits(core.wb.slot(FrameId::B).data, a)) << name;
  }
}

TEST(ExchangeFileKinds, ByExtension) {
  for (const char* yes : {"a.csv", "A.TSV", "dir.x/m.mtx", "m.mm"}) EXPECT_TRUE(IsExchangeFile(yes)) << yes;
  for (const char* no : {"a.txt", "a.mxb", "csv", "a.csv.bak"}) EXPECT_FALSE(IsExchangeFile(no)) << no;
}

}  // namespace
}  // namespace mxb
