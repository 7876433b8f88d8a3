// "Associate .mxb extension with this program": the two files it writes into the
// user's data folder, the tools it runs, and what it reports.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Association.h"
#include "io/AssociationFiles.h"
#include "io/FileAccess.h"
#include "support/FakeDesktop.h"

namespace mxb {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed at the end.
struct TemporaryFolder {
  fs::path path;
  TemporaryFolder() {
    // mkdtemp replaces the X's in this very string, so it has to be writable, and the path is
    // taken from it only afterwards. Throwing on failure keeps a test from running without a
    // folder of its own.
    std::string pattern = (fs::temp_directory_path() / "matrivo-desktop-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path = pattern;
  }
  ~TemporaryFolder() {
    // The error_code form reports a failed removal in ec instead of throwing; an exception leaving
    // a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string ReadText(const fs::path& p) {
  // A file that is missing or cannot be opened reads as an empty text, so a comparison fails and
  // the test goes on.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under a folder with its content, by its path relative to the folder.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  // Iterating over a missing folder would throw; an empty map lets a test state that nothing was
  // written.
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadText(e.path());
  }
  return files;
}

// The value of a key of the desktop entry's text, as written.
std::optional<std::string> Key(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    // The equals sign is part of the match, so a longer key that merely starts with this one is
    // passed over. The first match wins.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// temp comes before dataHome, whose initializer reads temp.path, and desktop before the core built
// from it. The constructor steers both environment folders into temp, away from the user's own
// files. The data folder is not created here, so the program has to create it.
struct Association : ::testing::Test {
  TemporaryFolder temp;
  test::FakeDesktop desktop;
  Core core{desktop};
  fs::path dataHome = temp.path / "data";

  Association() {
    desktop.environment["XDG_DATA_HOME"] = dataHome.string();
    desktop.environment["HOME"] = (temp.path / "home").string();
    desktop.programFolder = "/opt/matrivo";
  }
  fs::path Package() const { return dataHome / "mime" / "packages" / "Matrivo.xml"; }
  fs::path Entry() const { return dataHome / "applications" / "Matrivo.desktop"; }
};

TEST_F(Association, WritesTheTypeForMxbAndAnEntryThatOpensItWithTheProgram) {
  AssociateExtension(core);

  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(ReadText(Package()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-matrivo\">\n"
            "    <comment>My Application</comment>\n"
            "    <glob pattern=\"*.mxb\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  const std::string entry = ReadText(Entry());
  EXPECT_EQ(entry.substr(0, entry.find('\n')), "[Desktop Entry]");
  EXPECT_EQ(Key(entry, "Type"), "Application");
  EXPECT_EQ(Key(entry, "Name"), "Matrivo");
  EXPECT_EQ(Key(entry, "Comment"), "My Application");
  EXPECT_EQ(Key(entry, "Exec"), "\"/opt/matrivo/mxb\" %f");
  EXPECT_EQ(Key(entry, "Icon"), "/opt/matrivo/pi_data.ico");
  EXPECT_EQ(Key(entry, "MimeType"), "application/x-matrivo;");
  // Nothing else lands in the data folder.
  EXPECT_EQ(Tree(dataHome).size(), 2u);
}

TEST_F(Association, LetsTheDesktopToolsTakeTheFilesInWhereTheyAreInstalled) {
  // update-desktop-database is not in this list, yet its run is expected all the same, with false
  // as its last value, and it must not keep xdg-mime from being run after it.
  desktop.installedTools = {"update-mime-database", "xdg-mime"};
  AssociateExtension(core);

  using Run = test::FakeDesktop::ToolRun;
  const std::vector<Run> expected{
      {"update-mime-database", {(dataHome / "mime").string()}, true},
      {"update-desktop-database", {(dataHome / "applications").string()}, false},
      {"xdg-mime", {"default", "Matrivo.desktop", "application/x-matrivo"}, true},
  };
  EXPECT_EQ(desktop.toolRuns, expected);
}

TEST_F(Association, RunningTwiceWritesTheSameFiles) {
  AssociateExtension(core);
  const auto first = Tree(dataHome);
  AssociateExtension(core);
  // Equal trees mean that the second run replaced the content and did not add to it.
  EXPECT_EQ(Tree(dataHome), first);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(Association, ReplacesAnOlderEntryForAnotherFolder) {
  desktop.programFolder = "/old/place";
  AssociateExtension(core);
  desktop.programFolder = "/new/place";
  AssociateExtension(core);
  EXPECT_EQ(Key(ReadText(Entry()), "Exec"), "\"/new/place/mxb\" %f");
}

// The executable's path is one quoted argument however its folder is named: blanks
// stay inside the quotes, and nothing in it can end the quotes, expand a variable or
// start a field code.
TEST_F(Association, QuotesTheProgramPathByTheDesktopEntryRules) {
  struct Case {
    const char* folder;
    const char* exec;
    const char* icon;
  };
  // Exec is escaped twice, Icon once. In Exec, quoting puts a backslash before a quote, dollar
  // sign, backquote or backslash, and the entry's string rules then double each backslash: $HOME
  // becomes \$HOME, then \\$HOME, and one backslash ends as four. A percent sign is doubled in
  // Exec, where it would start a field code, but not in Icon. A tab is written as \t in both, and
  // a slash at the folder's end is not doubled.
  const Case cases[] = {
      {"/home/ann/my programs", R"("/home/ann/my programs/mxb" %f)",
       "/home/ann/my programs/pi_data.ico"},
      {"/opt/two  blanks/", R"("/opt/two  blanks/mxb" %f)", "/opt/two  blanks/pi_data.ico"},
      {"/tmp/say \"hi\"", R"("/tmp/say \\"hi\\"/mxb" %f)", "/tmp/say \"hi\"/pi_data.ico"},
      {"/tmp/$HOME", R"("/tmp/\\$HOME/mxb" %f)", "/tmp/$HOME/pi_data.ico"},
      {"/tmp/`ls`", R"("/tmp/\\`ls\\`/mxb" %f)", "/tmp/`ls`/pi_data.ico"},
      {"/tmp/back\\slash", R"("/tmp/back\\\\slash/mxb" %f)", R"(/tmp/back\\slash/pi_data.ico)"},
      {"/tmp/50% off", R"("/tmp/50%% off/mxb" %f)", "/tmp/50% off/pi_data.ico"},
      {"/tmp/tab\there", R"("/tmp/tab\there/mxb" %f)", R"(/tmp/tab\there/pi_data.ico)"},
      {"/tmp/a;b&c|d", R"("/tmp/a;b&c|d/mxb" %f)", "/tmp/a;b&c|d/pi_data.ico"},
      {"/tmp/Übung", R"("/tmp/Übung/mxb" %f)", "/tmp/Übung/pi_data.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    desktop.programFolder = c.folder;
    AssociateExtension(core);
    const std::string entry = ReadText(Entry());
    EXPECT_EQ(Key(entry, "Exec"), c.exec);
    EXPECT_EQ(Key(entry, "Icon"), c.icon);
  }
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(Association, RefusesAFolderNameThatNoEntryCanHold) {
  // In turn: a control character, a byte that UTF-8 never uses, an overlong form of a slash, a
  // three-byte character cut short, no folder, and one that is not absolute. The literal is split
  // after \xff because the b that follows would be read as another hex digit.
  for (const char* folder : {"/tmp/bell\a", "/tmp/bad\xff" "byte", "/tmp/overlong\xc0\xaf",
                             "/tmp/cut\xe2\x82", "", "relative/folder"}) {
    SCOPED_TRACE(folder);
    desktop.messages.clear();
    desktop.programFolder = folder;
    AssociateExtension(core);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(desktop.messages[0].caption, "Matrivo");
  }
  // The folder is checked before anything is written, so even the type file, which does not
  // contain the path, is absent.
  EXPECT_TRUE(Tree(dataHome).empty());
  EXPECT_TRUE(desktop.toolRuns.empty());
}

TEST_F(Association, ReportsAFolderThatCannotBeWrittenAndRunsNoTool) {
  // The data folder is a file, so nothing can be created in it.
  std::ofstream(dataHome.string()) << "not a folder";
  AssociateExtension(core);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_NE(desktop.messages[0].text.find("could not be associated"), std::string::npos);
  EXPECT_TRUE(desktop.toolRuns.empty());
}

TEST_F(Association, FallsBackToTheHomeFolderAndReportsWhenThereIsNone) {
  desktop.environment.erase("XDG_DATA_HOME");
  AssociateExtension(core);
  EXPECT_TRUE(fs::exists(temp.path / "home" / ".local" / "share" / "applications" / "Matrivo.desktop"));

  desktop.environment.erase("HOME");
  AssociateExtension(core);
  // One message in all: the first call fell back to HOME silently, and the second had no folder
  // left to use.
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_NE(desktop.messages[0].text.find("XDG_DATA_HOME"), std::string::npos);
}

}  // namespace
}  // namespace mxb
