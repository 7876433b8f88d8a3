// A long run of numbers is read a window at a time on the program's threads, from a
// file with the next window read ahead in parallel parts: the numbers, the faults and
// the lines they name must be those of reading the items one by one.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/FileAccess.h"
#include "io/MatrixFormat.h"
#include "numeric/Threads.h"
#include "support/FileBench.h"

namespace mxb {
namespace {

// Items that take the careful way, or sit at the edges of the range and of the
// digits a double carries.
const char* const kAwkward[] = {
    "0.1", "-0", "0", "+0.0", "1e308", "1.7976931348623157e308", "-1.7976931348623157E+308",
    "4.9406564584124654e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
    "2.2250738585072011e-308", "2.2250738585072014e-308", "-1e-400", "9e-99999999999",
    "0e999999999999", "0.000000000000000000001e-310", "100000000000000000000e288",
    "123456789012345678901234567890", "0.30000000000000004", "9007199254740993",
    "-1.0000000000000002", "0.1000000000000000055511151231257827021181583404541015625",
    "5.", ".5", "-.25", "+7", "1E+100", "6.02214076e23", "1e-5",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000001.5",
};

// Items the reader refuses, each for a reason of its own.
const char* const kRefused[] = {
    "1e999", "-1e309", "abc", "", "1.2.3", "1e", "NaN", "inf", "0x10", "--1", "1\r2", "1 2",
    "#TRUE#",
};

struct Text {
  std::string text;
  std::int64_t items = 0;
};

// `items` items drawn from the table with every kind of item end and blanks around
// them, the last one ended too.
Text AwkwardText(std::mt19937_64& random, std::int64_t items) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAwkward) - 1);
  std::uniform_int_distribution<int> end(0, 5);
  Text t;
  t.items = items;
  for (std::int64_t k = 0; k < items; ++k) {
    const int e = end(random);
    if (e == 4) t.text += ' ';
    t.text += kAwkward[pick(random)];
    if (e == 5) t.text += " \t";
    t.text += e == 0 ? "," : e == 1 ? "\n" : "\r\n";
  }
  return t;
}

struct Read {
  std::vector<double> numbers;
  std::optional<std::string> fault;
  std::int64_t faultLine = 0;
  std::int64_t lineAfter = 0;
  std::string next;  // the item after the numbers
};

// count numbers from in, one Number() at a time or with Numbers(), then the item after
// them.
Read ReadNumbersFrom(std::istream& in, std::int64_t count, bool oneByOne) {
  ItemReader r(in);
  Read read;
  read.numbers.assign(static_cast<std::size_t>(count), 0.0);
  try {
    if (oneByOne) {
      for (double& x : read.numbers) x = r.Number();
    } else {
      r.Numbers(read.numbers.data(), count);
    }
    read.lineAfter = r.line();
    read.next = r.Text("the item after");
    r.ExpectEnd();
  } catch (const FileFormatError& e) {
    read.fault = e.what();
    read.faultLine = e.line();
  }
  return read;
}

Read ReadNumbers(const std::string& text, std::int64_t count, bool oneByOne) {
  std::istringstream in(text);
  return ReadNumbersFrom(in, count, oneByOne);
}

void ExpectSameRead(const Read& careful, const Read& fast) {
  ASSERT_EQ(careful.fault.has_value(), fast.fault.has_value()) << (careful.fault ? *careful.fault : *fast.fault);
  if (careful.fault) {
    EXPECT_EQ(*careful.fault, *fast.fault);
    EXPECT_EQ(careful.faultLine, fast.faultLine);
    return;
  }
  ASSERT_EQ(careful.numbers.size(), fast.numbers.size());
  EXPECT_EQ(std::memcmp(careful.numbers.data(), fast.numbers.data(), careful.numbers.size() * sizeof(double)), 0);
  EXPECT_EQ(careful.lineAfter, fast.lineAfter);
  EXPECT_EQ(careful.next, fast.next);
}

// Teams of every size the machine has, whatever else runs beside the tests.
struct FastRead : test::FileBench {
  FastRead() { AssumeFreeCores(Cores()); }
  ~FastRead() override {
    AssumeFreeCores(0);
    SetThreadLimit(0);
  }

  // The same from a file, whose reader takes each next window in parts read by the
  // team at once.
  Read ReadNumbersFromFile(const std::string& text, std::int64_t count) {
    const std::string path = Path("items.txt");
    Write(path, text);
    Read read;
    EXPECT_TRUE(ReadFileWith(core, path, "items", [&](std::istream& in) { read = ReadNumbersFrom(in, count, false); }));
    return read;
  }
};

// More than one window (several megabytes), so that items lie across window ends
// and pieces begin inside lines.
TEST_F(FastRead, GivesTheNumbersOfTheOneByOneReadWithAnyTeam) {
  std::mt19937_64 random(11);
  Text t = AwkwardText(random, 700'000);
  t.text += "next\r\n";
  const Read careful = ReadNumbers(t.text, t.items, true);
  ASSERT_FALSE(careful.fault) << *careful.fault;
  for (int threads : {1, 3, 0}) {
    SCOPED_TRACE(threads);
    SetThreadLimit(threads);
    ExpectSameRead(careful, ReadNumbers(t.text, t.items, false));
    ExpectSameRead(careful, ReadNumbersFromFile(t.text, t.items));
  }
  // Fewer numbers than the text holds: the reading goes on at the first one left.
  ExpectSameRead(ReadNumbers(t.text, t.items - 5000, true), ReadNumbers(t.text, t.items - 5000, false));
}

TEST_F(FastRead, NamesTheFirstRefusedItemAndItsLineAsTheOneByOneReadDoes) {
  std::mt19937_64 random(12);
  const Text t = AwkwardText(random, 600'000);
  // The starts of the items, to put a refused one in place of one of them.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < t.text.size(); ++i) {
    if (t.text[i] == ',' || t.text[i] == '\n') starts.push_back(i + 1);
  }
  std::uniform_int_distribution<std::size_t> at(0, starts.size() - 2);
  const std::string tooLong(ItemReader::kMaxItemLength + 1, '7');
  std::vector<std::string> refused(std::begin(kRefused), std::end(kRefused));
  refused.push_back(tooLong);
  for (const std::string& bad : refused) {
    SCOPED_TRACE(Quoted(bad));
    const std::size_t first = at(random);
    const std::size_t second = std::min(first + 1 + at(random) % 1000, starts.size() - 2);
    std::string text = t.text.substr(0, starts[first]) + bad + ",";
    // The item is in place of item `first`; one more refused item later on.
    text += t.text.substr(starts[first], starts[second] - starts[first]) + "junk\n" + t.text.substr(starts[second]);
    const Read careful = ReadNumbers(text, t.items + 2, true);
    ASSERT_TRUE(careful.fault);
    ExpectSameRead(careful, ReadNumbers(text, t.items + 2, false));
    ExpectSameRead(careful, ReadNumbersFromFile(text, t.items + 2));
  }
}

// A file that stops inside the run: the same words as the one-by-one read, for a
// file of the program's own too.
TEST_F(FastRead, AFileCutShortIsReportedAsTheOneByOneReadReportsIt) {
  std::mt19937_64 random(13);
  const Text t = AwkwardText(random, 200'000);
  for (const LastLine last : {LastLine::MayBeOpen, LastLine::MustEnd}) {
    for (std::size_t cut : {t.text.size() / 2, t.text.size() - 1, t.text.size() - 3}) {
      const std::string text = t.text.substr(0, cut);
      auto read = [&](bool oneByOne) {
        std::istringstream in(text);
        ItemReader r(in, last);
        std::vector<double> numbers(static_cast<std::size_t>(t.items));
        try {
          if (oneByOne) {
            for (double& x : numbers) x = r.Number();
          } else {
            r.Numbers(numbers.data(), t.items);
          }
        } catch (const FileFormatError& e) {
          return std::string(e.what()) + " @" + std::to_string(e.line());
        }
        return std::string("read");
      };
      EXPECT_EQ(read(true), read(false)) << cut;
    }
  }
}

}  // namespace
}  // namespace mxb
