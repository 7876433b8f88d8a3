/*
 * Checks both directions between text and doubles with tables of exact pairs. LeadingNumber and
 * DecimalValue turn characters into a value or into nothing when it is out of range; WideText,
 * NarrowText, FormatLabelNumber and IntegerText turn values into text. The tests share no data,
 * but one of them switches the locale of the whole process and has to put it back.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <limits>
#include <string>

namespace mxb {
namespace {

struct ParseCase {
  std::string text;
  double value;
};

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
  // Spaces, tabs and line feeds are skipped even between digits, so " 1 2 " is 12, but a carriage
  // return ends the number and "\r5" is 0. D works like E, and an exponent without digits is
  // dropped: "1e+" is 1. &H and &O read hexadecimal and octal, so &H1F is 16+15=31, while 8 is no
  // octal digit and "&o8" is 0.
  const ParseCase cases[] = {
      {"1.5e3", 1500}, {"1.2.3", 1.2},  {"1e", 1},      {"-", 0},       {"", 0},
      {".5", 0.5},     {"+7", 7},       {"-2.25", -2.25}, {" 1 2 ", 12}, {"\t3\n4", 34},
      {"- 5", -5},     {"1 . 5", 1.5},  {"2D2", 200},   {"2d-1", 0.2},  {"1E+2", 100},
      {"1e+", 1},      {"abc", 0},      {"12abc", 12},  {"e5", 0},      {".", 0},
      {"&H1F", 31},    {"&hff", 255},   {"&O17", 15},   {"&o8", 0},     {"&X1", 0},
      {"0.1", 0.1},    {"1e-400", 0},   {"007", 7},     {"3.", 3},      {"1E3.5", 1000},
      {"--1", 0},      {"1,5", 1},      {"\r5", 0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& c : cases) {
    const auto v = LeadingNumber(c.text);
    // Text without a number yields 0, not an empty result; empty is kept for values out of range.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
  }
}

TEST(LeadingNumber, ReportsValuesBeyondTheDoubleRangeInsteadOfInfinity) {
  // The hexadecimal case is about 2 to the power 1200, while doubles end below 2 to the power
  // 1024.
  for (const std::string& text : std::initializer_list<std::string>
       {"1e999", "-1e999", "1e309", "9e99999999999", "1.8e308", "&H" + std::string(300, 'F')}) {
    EXPECT_FALSE(LeadingNumber(text).has_value()) << text;
  }
}

TEST(DecimalValue, RefusesOnlyWhatLiesBeyondTheRangeAndKeepsTheSignOfZero) {
  struct Case {
    bool negative;
    const char* integer;
    const char* fraction;
    long long exponent;
    std::optional<double> value;
  };
  const double max = std::numeric_limits<double>::max();
  // The exponent alone cannot decide: 0.0001 with exponent 310 is 1e306 and fits, and zero digits
  // stay zero under any exponent. Values too small become a zero with their sign and are not
  // refused.
  const Case cases[] = {
      {false, "1", "5", 0, 1.5},
      {true, "", "25", 0, -0.25},
      {false, "000", "000", 999999999, 0.0},
      {true, "0", "", 0, -0.0},
      {false, "17976931348623157", "", 292, max},
      {false, "17976931348623159", "", 292, std::nullopt},  // rounds to infinity
      {true, "1", "", 309, std::nullopt},
      {false, "", "0001", 310, 1e306},  // large exponent, small mantissa
      {false, "", "00001", -320, 0.0},
      {true, "1", "", -400, -0.0},
      {false, "1", "", 100000000, std::nullopt},
      {true, "1", "", -100000000, -0.0},
      {false, "49406564584124654", "", -340, std::numeric_limits<double>::denorm_min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.negative ? "-" : "") + c.integer + "." + c.fraction + "e" +
                 std::to_string(c.exponent));
    const std::optional<double> v = DecimalValue(c.negative, c.integer, c.fraction, c.exponent);
    ASSERT_EQ(v.has_value(), c.value.has_value());
    if (v) {
      EXPECT_EQ(*v, *c.value);
      // -0.0 == 0.0 holds, so only the sign bit tells the two apart.
      EXPECT_EQ(std::signbit(*v), std::signbit(*c.value));
    }
  }
}

struct TextCase {
  double value;
  const char* wide;
  const char* narrow;
};

TEST(NumberTexts, WideAndNarrow) {
  // Wide text has up to 15 significant digits, narrow text up to 7 after rounding to float. That
  // is why 1e-40, inexact as a float, reads 9.999946E-41, and -1.5e-300 becomes 0.
  const TextCase cases[] = {
      {1.0 / 3.0, "0.333333333333333", "0.3333333"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "1E-05", "1E-05"},
      {10000000, "10000000", "1E+07"},
      {123456789, "123456789", "1.234568E+08"},
      {1e15, "1E+15", "1E+15"},
      {-2.5, "-2.5", "-2.5"},
      {0.1, "0.1", "0.1"},
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      {1.0, "1", "1"},
      {-1234.5, "-1234.5", "-1234.5"},
      {999999999999999.0, "999999999999999", "1E+15"},
      {999999999999999.9, "1E+15", "1E+15"},
      {1234567.0, "1234567", "1234567"},
      {9999999.6, "9999999.6", "1E+07"},
      {1e100, "1E+100", "1E+100"},
      {-1.5e-300, "-1.5E-300", "0"},
      {1e-40, "1E-40", "9.999946E-41"},
      {0.5, "0.5", "0.5"},
      {1e39, "1E+39", "1E+39"},                 // beyond the float range: shown wide
      {-2.5e300, "-2.5E+300", "-2.5E+300"},
      {3.4028234663852886e38, "3.40282346638529E+38", "3.402823E+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideText(c.value), c.wide) << c.value;
    EXPECT_EQ(NarrowText(c.value), c.narrow) << c.value;
  }
}

TEST(NumberTexts, AreTheSameUnderACommaLocale) {
  // The texts must not follow the process locale; de_DE may be missing on the
  // machine, in which case this run simply repeats the C locale.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because the next setlocale call may overwrite the string that old points to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(WideText(2.5), "2.5");
  EXPECT_EQ(NarrowText(0.25), "0.25");
  EXPECT_EQ(FormatLabelNumber(1.25e-7), " 1.25E-07");
  EXPECT_EQ(*LeadingNumber("1.5"), 1.5);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberTexts, LabelNumber) {
  // In exponent form the mantissa keeps ten decimals. 9.999999999995 therefore rounds up to 10 and
  // carries into the exponent as 1E-06, while 9.9999999999 already fits and stays.
  const std::pair<double, const char*> cases[] = {
      {5, " 5"},
      {-1, "-1"},
      {0, " 0"},
      {-0.0, " 0"},
      {0.000000125, " 1.25E-07"},
      {0.000000123456789012345, " 1.2345678901E-07"},
      {-0.000000123456789012345, "-1.2345678901E-07"},
      {9.999999999995e-07, " 1E-06"},
      {-9.999999999995e-07, "-1E-06"},
      {9.99999999999e-07, " 1E-06"},
      {9.9999999999e-07, " 9.9999999999E-07"},
      {1.23456789015e20, " 1.2345678902E+20"},   // exact half: to the even neighbour
      {1.23456789025e20, " 1.2345678902E+20"},
      {1.234567890251e20, " 1.2345678903E+20"},
      {1e15, " 1E+15"},
      {123.456, " 123.456"},
      {1.0 / 3.0, " 0.333333333333333"},
      {2.5e-5, " 2.5E-05"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatLabelNumber(value), text) << value;
}

TEST(NumberTexts, Integers) {
  // Unlike label numbers, these have no leading space.
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(42), "42");
  EXPECT_EQ(IntegerText(-7), "-7");
}

}  // namespace
}  // namespace mxb
