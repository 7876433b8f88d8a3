/*
 * These tests drive the check of the system's decimal separator through a fake desktop that
 * records message boxes and separator writes. CheckDecimalSeparator reads and saves the separator,
 * asks the user unless it is a period, and returns whether the program may go on. A Yes writes a
 * period for the run; RestoreDecimalSeparator later writes the saved text back. The check
 * therefore has to come before the restore, which depends on what was saved.
 */
#include "core/DecimalPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeDesktop.h"

namespace mxb {
namespace {

using Writes = std::vector<std::string>;

// The whole box is compared character by character, including the bare carriage returns that
// separate its lines, so a change of wording has to be made here too.
const char* const kExpectedWarning =
    "Proper operation of this application requires the use of the DECIMAL POINT.\r"
    "Your system is currently using the DECIMAL COMMA.\r"
    "\r"
    "Do you wish to temporarily change this system setting to decimal point?\r"
    "(Upon exiting, this application will restore your setting.)\r"
    "(See HELP FILE or visit https://wiki.debian.org/Locale for instructions on how to change "
    "MANUALLY)\r"
    "\r"
    "Press YES to change.";

TEST(DecimalPoint, PeriodAtStartAsksNothingAndWritesNothing) {
  test::FakeDesktop desktop;  // starts with a period
  DecimalPoint guard(desktop);

  EXPECT_TRUE(guard.CheckDecimalSeparator());
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(desktop.separatorWrites.empty());
  EXPECT_EQ(guard.SavedDecimalSeparator(), ".");

  // At the end the period is written back all the same.
  guard.RestoreDecimalSeparator();
  EXPECT_EQ(desktop.separatorWrites, Writes{"."});
}

TEST(DecimalPoint, AnyOtherSeparatorAsksWithTheWarning) {
  struct Case {
    const char* name;
    std::string separator;
    Answer answer;
    bool goesOn;
    Writes writesAtStart;
  };
  const Case cases[] = {
      {"comma, Yes", ",", Answer::Yes, true, {"."}},
      {"comma, No", ",", Answer::No, false, {}},
      {"comma, Cancel", ",", Answer::Cancel, false, {}},
      // The box speaks of a comma whatever the separator is.
      {"middle dot, Yes", "\xC2\xB7", Answer::Yes, true, {"."}},
      {"middle dot, No", "\xC2\xB7", Answer::No, false, {}},
      // A failed read leaves nothing, which is not a period either.
      {"nothing read, Yes", "", Answer::Yes, true, {"."}},
  };
  // Each row has its own desktop and guard, so the message count of 1 and the list of writes
  // belong to that row alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeDesktop desktop;
    desktop.separator = c.separator;
    desktop.answers = {c.answer};
    DecimalPoint guard(desktop);

    EXPECT_EQ(guard.CheckDecimalSeparator(), c.goesOn);
    // What is saved is the separator found at the start, even after a Yes has replaced it on the
    // desktop.
    EXPECT_EQ(guard.SavedDecimalSeparator(), c.separator);
    EXPECT_EQ(desktop.separatorWrites, c.writesAtStart);

    ASSERT_EQ(desktop.messages.size(), 1u);
    const MessageRequest& box = desktop.messages[0];
    EXPECT_EQ(box.text, kExpectedWarning);
    EXPECT_EQ(box.caption, "Decimal Comma Warning!");
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(box.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(box.defaultButton, Answer::Yes);
  }
}

TEST(DecimalPoint, RestoreWritesBackTheSeparatorFoundAtStart) {
  test::FakeDesktop desktop;
  desktop.separator = std::string(",");
  desktop.answers = {Answer::Yes};
  DecimalPoint guard(desktop);
  ASSERT_TRUE(guard.CheckDecimalSeparator());
  EXPECT_EQ(desktop.ReadDecimalSeparator(), ".") << "the run uses a period";

  guard.RestoreDecimalSeparator();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(desktop.separatorWrites, (Writes{".", ","}));
  EXPECT_EQ(desktop.ReadDecimalSeparator(), ",");
}

TEST(DecimalPoint, SavedSeparatorEndsAtItsFirstNulCharacter) {
  test::FakeDesktop desktop;
  // The explicit length keeps the NUL characters in the string; without it the text would end at
  // the first one and the test would prove nothing.
  desktop.separator = std::string(",\0\0", 3);
  desktop.answers = {Answer::Yes};
  DecimalPoint guard(desktop);
  ASSERT_TRUE(guard.CheckDecimalSeparator());
  EXPECT_EQ(guard.SavedDecimalSeparator(), ",");

  desktop.separator = std::string(".\0", 2);
  // A second read replaces the saved text, so a restore after this would write a period.
  guard.ReadDecimalSeparator();
  EXPECT_EQ(guard.SavedDecimalSeparator(), ".");
}

}  // namespace
}  // namespace mxb
