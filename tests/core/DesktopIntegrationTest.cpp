/*
 * Two small parts are tested here: the choice of the user's data folder from two environment-style
 * values, and the Help and About menu handlers, which pass their requests to the desktop object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Association.h"
#include "core/DesktopIntegration.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

TEST(UserDataHome, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> expected;
  };
  // An absolute first value wins. An empty or relative one is passed over for the home folder,
  // where a trailing slash is not doubled; with no absolute path in either, there is no result.
  const Case cases[] = {
      {"/data", "/home/ann", "/data"},
      {"", "/home/ann", "/home/ann/.local/share"},
      {"relative/data", "/home/ann", "/home/ann/.local/share"},
      {"", "/home/ann/", "/home/ann/.local/share"},
      {"", "", std::nullopt},
      {"relative", "also/relative", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
    EXPECT_EQ(UserDataHome(c.xdg, c.home), c.expected);
  }
}

TEST(DesktopIntegration, HelpAndAboutGoThroughTheDesktop) {
  test::FakeDesktop desktop;
  Core core{desktop};
  // The space in the folder shows that the path is handed over unquoted and unescaped.
  desktop.programFolder = "/opt/my programs/matrivo";
  mnuHelp_Click(core);
  EXPECT_EQ(desktop.helpShown, std::vector<std::string>{"/opt/my programs/matrivo/mxb.chm"});

  mnuAbout_Click(core);
  mnuAbout_Click(core);
  const std::vector<std::string> about{"", "", "", "Matrivo 2"};
  EXPECT_EQ(desktop.aboutShown, (std::vector<std::vector<std::string>>{about, about}));
  EXPECT_TRUE(desktop.dialogs.empty());
}

}  // namespace
}  // namespace mxb
