/*
 * Checks how compiled help files are read, from the markup of their contents lists up to the
 * finished file. Sitemap texts are parsed from literals and compared with trees of HelpTopic, so
 * those cases need no file. The BuiltHelp tests open the help file that was built with the
 * program, once for each test, then walk its topics and page links and ask for every target. The
 * last test opens paths that must fail and looks at the reason given, using a temporary folder
 * that removes itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "io/HelpFile.h"

namespace mxb {
namespace {

namespace fs = std::filesystem;

HelpTopic Topic(std::string name, std::string local, std::vector<HelpTopic> children = {}) {
  return HelpTopic{std::move(name), std::move(local), std::move(children)};
}

TEST(ParseSitemap, ReadsEntriesNestedAsTheirListsAre) {
  struct Case {
    const char* what;
    const char* html;
    std::vector<HelpTopic> expected;
  };
  // A list that follows an entry holds that entry's children. Known references are decoded in
  // decimal, hexadecimal and named form, while "&bogus;" and a lone "&" stay as written. In the
  // broken text the surplus list ends do no harm, so "After" is still a top-level entry, and the
  // entry whose value is never closed is dropped.
  const Case cases[] = {
      {"nested lists",
       R"(<HTML><BODY><UL>
            <LI><OBJECT type="text/sitemap"><param name="Name" value="Start"><param name="Local" value="index.html"></OBJECT>
            <UL>
              <LI><OBJECT type="text/sitemap"><param name="Name" value="One"><param name="Local" value="one.html"></OBJECT>
              <LI><OBJECT type="text/sitemap"><param name="Name" value="Two"><param name="Local" value="two.html#b"></OBJECT>
            </UL>
            <LI><OBJECT type="text/sitemap"><param name="Name" value="Last"><param name="Local" value="last.html"></OBJECT>
          </UL></BODY></HTML>)",
       {Topic("Start", "index.html", {Topic("One", "one.html"), Topic("Two", "two.html#b")}),
        Topic("Last", "last.html")}},
      {"tags and names in any case, quotes of either kind or none",
       R"(<ul><li><object TYPE='text/SiteMap'><PARAM NAME=name VALUE='A b'><Param Name="LOCAL" Value=a.html></Object></ul>)",
       {Topic("A b", "a.html")}},
      {"character references in values",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A &amp; B &lt;&#62; &#x41;&quot; &bogus; &"><param name="Local" value="a.html"></OBJECT></UL>)",
       {Topic("A & B <> A\" &bogus; &", "a.html")}},
      {"a heading without a page; other objects and comments passed over",
       R"(<!-- <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="hidden"></OBJECT> -->
          <OBJECT type="text/site properties"><param name="Name" value="not an entry"></OBJECT>
          <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Heading"></OBJECT>
          <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Page"><param name="Local" value="p.html"></OBJECT></UL></UL>)",
       {Topic("Heading", "", {Topic("Page", "p.html")})}},
      {"an index entry naming several pages keeps the first",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="pivot"><param name="Local" value="lu.html"><param name="Name" value="Inverse"><param name="Local" value="inverse.html"></OBJECT></UL>)",
       {Topic("pivot", "lu.html")}},
      {"broken markup gives what could be read",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Whole"><param name="Local" value="w.html"></OBJECT>
          </UL></UL></UL><LI><OBJECT type="text/sitemap"><param name="Name" value="After"></OBJECT>
          <LI><OBJECT type="text/sitemap"><param name="Name" value="Cut off)",
       {Topic("Whole", "w.html"), Topic("After", "")}},
      {"no entries at all", "<html><body>nothing here</body></html>", {}},
      {"an empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseSitemap(c.html), c.expected);
  }
}

// The help file the build compiled, read back through chmlib.
struct BuiltHelp : ::testing::Test {
  // The build has to define MATRIVO_PROGRAM_DIR as a string naming the folder of the built help
  // file.
  std::string path = std::string(MATRIVO_PROGRAM_DIR) + "/mxb.chm";
  std::unique_ptr<HelpFile> help;
  void SetUp() override {
    std::string error;
    help = HelpFile::Open(path, error);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // help without checking it again.
    ASSERT_TRUE(help) << error;
    EXPECT_TRUE(error.empty());
  }
};

// Goes depth first and puts a topic ahead of its children. The pointers lead into the given tree,
// which must outlive out.
void Collect(const std::vector<HelpTopic>& topics, std::vector<const HelpTopic*>& out) {
  for (const HelpTopic& t : topics) {
    out.push_back(&t);
    Collect(t.children, out);
  }
}

TEST_F(BuiltHelp, HasItsTitleAndATableOfContentsThatStartsAtTheWelcomePage) {
  EXPECT_EQ(help->title(), "Matrivo Help");
  EXPECT_EQ(help->defaultTopic(), "index.html");
  // Has to stop the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(help->contents().empty());
  EXPECT_EQ(help->contents().front().name, "Welcome to Matrivo");
  EXPECT_EQ(help->contents().front().local, "index.html");
  EXPECT_FALSE(help->index().empty());
}

TEST_F(BuiltHelp, EveryEntryOfTheContentsAndTheIndexLeadsToAPageOfTheFile) {
  std::vector<const HelpTopic*> all;
  Collect(help->contents(), all);
  Collect(help->index(), all);
  for (const HelpTopic* t : all) {
    SCOPED_TRACE(t->name);
    EXPECT_FALSE(t->name.empty());
    // An entry without a page is a heading and has nothing to read.
    if (!t->local.empty()) {
      EXPECT_TRUE(help->Read(t->local)) << t->local;
    }
  }
}

TEST_F(BuiltHelp, EveryLinkOfEveryPageLeadsToAPageOfTheFile) {
  std::vector<const HelpTopic*> all;
  Collect(help->contents(), all);
  std::set<std::string> pages;
  for (const HelpTopic* t : all) {
    // Cuts the fragment, so "two.html#b" gives "two.html"; without a '#', find returns npos and
    // substr keeps the whole name. The set lets a page that several entries share be read once.
    if (!t->local.empty()) pages.insert(t->local.substr(0, t->local.find('#')));
  }
  // Finds links in double quotes only, with href in any case.
  const std::regex link(R"re(href="([^"]*)")re", std::regex::icase);
  int links = 0;
  for (const std::string& page : pages) {
    const std::optional<std::string> html = help->Read(page);
    ASSERT_TRUE(html) << page;
    // The iterators point into html, which therefore has to stay alive and unchanged throughout
    // the loop.
    for (auto it = std::sregex_iterator(html->begin(), html->end(), link);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      SCOPED_TRACE(page + " -> " + target);
      ++links;
      // Searching backwards from position 0 can match only there, so this asks whether the target
      // starts with '#'.
      if (target.rfind('#', 0) == 0) continue;  // within the page
      EXPECT_EQ(target.find(':'), std::string::npos) << "the pages link only to each other";
      EXPECT_TRUE(help->Read(target));
    }
  }
  // Without a single match the loop would check nothing and the test would pass.
  EXPECT_GT(links, 0);
}

TEST_F(BuiltHelp, ReadsPagesByPathWithOrWithoutSlashAndFragment) {
  const std::optional<std::string> page = help->Read("/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("Matrivo"), std::string::npos);
  // The fragment plays no part in finding the page: both spellings give the same text.
  EXPECT_EQ(help->Read("index.html#top"), page);
  EXPECT_FALSE(help->Read("no-such-page.html"));
}

struct TemporaryFolder {
  fs::path path;
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "matrivo-help-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so pattern must be writable and path can
    // be set only afterwards. If it fails, the constructor throws and the destructor does not run,
    // so nothing is removed.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    // The overload with an error code reports a failure there instead of throwing, which a
    // destructor must not do.
    fs::remove_all(path, ec);
  }
};

TEST(HelpFile, SaysWhyAFileCannotBeOpened) {
  TemporaryFolder temp;
  const std::string garbage = (temp.path / "mxb.chm").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before Open
  // reads it. It starts with ITSF, the signature of a compiled help file, so looking at the
  // signature alone would not be enough to refuse it.
  std::ofstream(garbage) << "ITSF but not really a compiled help file";
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {(temp.path / "missing.chm").string(), "was not found"},
      {temp.path.string(), "was not found"},  // a folder is no help file
      {garbage, "not a compiled help file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(HelpFile::Open(c.path, error));
    // The message has to name the path as well as the reason.
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mxb
