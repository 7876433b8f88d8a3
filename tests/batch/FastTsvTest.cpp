// mxb-batch writes a result's tsv rows itself, on the program's threads: the bytes
// must be those of the clipboard's copy, number for number.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "batch/BatchOutput.h"
#include "core/Publish.h"
#include "core/grids/GridClipboard.h"
#include "core/grids/GridWindow.h"
#include "numeric/Threads.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

std::string ToChars(double x) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

std::string Shortest(double x) {
  char buffer[batch::kShortestTextMax];
  return std::string(buffer, batch::ShortestText(buffer, x));
}

// The numbers where the plain and the exponent form change places, the integers
// that a double holds exactly and those beyond, the ends of the range.
TEST(ShortestText, IsToCharsTextForTheAwkwardNumbers) {
  const double awkward[] = {
      0.0, -0.0, 0.1, -0.1, 1.0, 0.5, 1e-4, 1.5e-4, 1e-5, 1.25e-5, 0.001, 123456.0, 1e15, 1e16,
      1e17, 1e21, 1e22, 1e23, 123e20, 0x1p53, 0x1p53 + 2, 0x1p60, 0x1p63 + 0x1p11, 9007199254740991.0,
      1.7976931348623157e308, 4.9406564584124654e-324, 2.2250738585072014e-308,
      2.2250738585072009e-308, 0.30000000000000004, 1.0000000000000002, 100.0, 120.0, 1200000.0,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (double x : awkward) {
    EXPECT_EQ(Shortest(x), ToChars(x)) << ToChars(x);
    EXPECT_EQ(Shortest(-x), ToChars(-x)) << ToChars(-x);
  }
}

TEST(ShortestText, IsToCharsTextForNumbersOfEveryExponent) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> place(-30, 30);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int k = 0; k < 2'000'000; ++k) {
    // Every bit pattern, then numbers of a few decimal digits, then integers.
    const std::uint64_t bits = random();
    double x = std::bit_cast<double>(bits);
    if (k % 4 == 1) x = std::round(unit(random) * 1e6) * std::pow(10.0, place(random));
    if (k % 4 == 2) x = std::round(std::ldexp(unit(random), 40 + k % 40));
    if (k % 4 == 3) x = unit(random) * std::pow(10.0, place(random));
    const std::string expected = ToChars(x);
    const std::string got = Shortest(x);
    if (got != expected) {
      ADD_FAILURE() << expected << " written as " << got;
      break;
    }
  }
}

struct FastTsv : ::testing::Test {
  test::FakeDesktop desktop;
  Core core{desktop};
  FastTsv() { AssumeFreeCores(Cores()); }
  ~FastTsv() override {
    AssumeFreeCores(0);
    SetThreadLimit(0);
  }

  std::string Written(FrameId f) {
    std::ostringstream out;
    batch::WriteTabs(out, core, f);
    return out.str();
  }
};

// A result large enough for a team, of awkward entries, the same as its copy with
// any team, and with a selection (which the copy takes alone).
TEST_F(FastTsv, ARowsTextIsTheCopysText) {
  std::mt19937_64 random(9);
  const double awkward[] = {0.0, -0.0, 0.1, 1e-5, 1e22, 0x1p60, 4.9406564584124654e-324, 1e308};
  Matrix m(400, 300);
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      const std::uint64_t r = random();
      m(i, j) = r % 3 == 0 ? awkward[r % std::size(awkward)] : std::bit_cast<double>(r);
      if (std::isnan(m(i, j))) m(i, j) = 1.0;
    }
  }
  PublishMatrix(core, FrameId::Product, m);
  const std::string copy = CopyText(core, FrameId::Product, CopyForm::Tabs);
  ASSERT_GT(copy.size(), 1'000'000u);
  for (int threads : {1, 4, 0}) {
    SetThreadLimit(threads);
    EXPECT_EQ(Written(FrameId::Product), copy) << threads;
  }
  core.grids.Get(FrameId::Product).selection = CellRange{3, 2, 50, 9};
  EXPECT_EQ(Written(FrameId::Product), CopyText(core, FrameId::Product, CopyForm::Tabs));
}

}  // namespace
}  // namespace mxb
