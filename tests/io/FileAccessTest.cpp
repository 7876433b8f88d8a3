// What the files meet outside a plain folder of plain files: named pipes, devices and
// sockets where a file was expected, saves through symbolic links, saves that were
// killed half way, and files cut short.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Publish.h"
#include "io/FileAccess.h"
#include "io/MatrixFiles.h"
#include "io/ProjectFile.h"
#include "io/ProjectFormat.h"
#include "support/FileBench.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;
namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Watches a named pipe while an action runs: should the action block in opening it
// for reading, a writer opens the pipe after a while, which lets the open return, and
// the block is recorded. Without a reader, opening for writing fails at once.
class PipeWatch {
 public:
  explicit PipeWatch(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] {
      const auto start = std::chrono::steady_clock::now();
      while (!done_) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
          const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            blocked_ = true;
            ::close(fd);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~PipeWatch() { Stop(); }
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return blocked_;
  }

 private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
  std::thread thread_;
};

struct SpecialFiles : test::FileBench {};

// Every way a file comes in: the open dialog of Open Project, the command line, a
// drop, and each Retrieve. The name the dialog answers is the pipe's own, so that
// Open Project, which appends ".mxb", reaches it.
TEST_F(SpecialFiles, ANamedPipeIsRefusedAtOnceOnEveryWayIn) {
  struct Way {
    const char* name;
    std::function<void(SpecialFiles&, const std::string&)> open;
  };
  const std::vector<Way> ways{
      {"Open Project",
       [](SpecialFiles& t, const std::string& p) {
         t.Answer(p);
         mnuOpen_Click(t.core);
       }},
      {"the command line", [](SpecialFiles& t, const std::string& p) { OpenStartupProject(t.core, p); }},
      {"a drop", [](SpecialFiles& t, const std::string& p) { FilesDropped(t.core, {p}); }},
      {"Retrieve A",
       [](SpecialFiles& t, const std::string& p) {
         t.Answer(p);
         cmdRetrieveA_Click(t.core);
       }},
      {"Retrieve B",
       [](SpecialFiles& t, const std::string& p) {
         t.Answer(p);
         cmdRetrieveB_Click(t.core);
       }},
      {"Retrieve System",
       [](SpecialFiles& t, const std::string& p) {
         t.Answer(p);
         cmdRetrieveSystem_Click(t.core);
       }},
      {"Retrieve LU factors",
       [](SpecialFiles& t, const std::string& p) {
         t.Answer(p);
         cmdRetrieveLU_Click(t.core);
       }},
  };
  PublishMatrix(core, FrameId::A, Rows({{1, 2}, {3, 4}}));
  const std::string pipe = Path("pipe.mxb");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    desktop.messages.clear();
    const std::string before = test::Snapshot(core);
    PipeWatch watch(pipe);
    way.open(*this, pipe);
    EXPECT_FALSE(watch.Stop()) << "the open waited for a writer";
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.lastText(), "The file \"" + pipe +
                                      "\" could not be opened: it is a named pipe (FIFO), not a "
                                      "regular file.");
    EXPECT_EQ(test::Snapshot(core), before);
  }
}

TEST_F(SpecialFiles, DevicesSocketsAndFoldersAreNamedInTheRefusal) {
  const std::string socketPath = Path("socket");
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(Path("folder"));

  struct Case {
    std::string path;
    const char* kind;
  };
  const Case cases[] = {
      {"/dev/null", "it is a character device, not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
      {socketPath, "it is a socket, not a regular file"},
      {Path("folder"), "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    desktop.messages.clear();
    Answer(c.path);
    cmdRetrieveA_Click(core);
    EXPECT_EQ(desktop.lastText(), "The file \"" + c.path + "\" could not be opened: " + c.kind + ".");
    EXPECT_FALSE(core.wb.exists(FrameId::A));
  }
  ::close(s);
}

TEST_F(SpecialFiles, ASaveToAPipeIsRefusedWithoutOpeningIt) {
  PublishMatrix(core, FrameId::A, Rows({{1}}));
  const std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  PipeWatch watch(pipe);
  Answer(pipe);
  cmdSave_Click(core, Index(FrameId::A));
  EXPECT_FALSE(watch.Stop());
  EXPECT_NE(desktop.lastText().find("could not be saved: it is a named pipe (FIFO)"),
            std::string::npos)
      << desktop.lastText();
  struct stat st {};
  ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(dir), std::set<std::string>{"pipe"});
}

struct Saves : test::FileBench {
  std::string Saved(const std::string& path) {
    PublishMatrix(core, FrameId::A, Rows({{1, 2}}));
    EXPECT_TRUE(WriteProject(core, path)) << desktop.lastText();
    return Contents(path);
  }
  static bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  static mode_t Permissions(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(Saves, ASaveThroughALinkWritesTheFileItLeadsToAndKeepsTheLink) {
  fs::create_directories(Path("work"));
  fs::create_directories(Path("store"));
  Write(Path("store/real.mxb"), "old\r\n");
  ::chmod(Path("store/real.mxb").c_str(), 0640);
  // work/link.mxb -> ../store/real.mxb (relative, read from work/), and a second link
  // to the first by its absolute path.
  fs::create_symlink("../store/real.mxb", Path("work/link.mxb"));
  fs::create_symlink(Path("work/link.mxb"), Path("chain.mxb"));

  for (const char* name : {"work/link.mxb", "chain.mxb"}) {
    SCOPED_TRACE(name);
    desktop.messages.clear();
    Write(Path("store/real.mxb"), "old\r\n");
    const std::string written = Saved(Path(name));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(IsLink(Path("work/link.mxb")));
    EXPECT_TRUE(IsLink(Path("chain.mxb")));
    EXPECT_EQ(Contents(Path("store/real.mxb")), written);
    EXPECT_NE(written, "old\r\n");
    EXPECT_EQ(Permissions(Path("store/real.mxb")), 0640u);
    EXPECT_EQ(core.wb.CurrentPath, Path(name));
    // No temporary file is left, beside the link or beside the target.
    EXPECT_EQ(Names(Path("work")), std::set<std::string>{"link.mxb"});
    EXPECT_EQ(Names(Path("store")), std::set<std::string>{"real.mxb"});
  }

  // A link whose file is not there yet: the file is made where the link points.
  fs::create_symlink("new.mxb", Path("store/dangling.mxb"));
  Saved(Path("store/dangling.mxb"));
  EXPECT_TRUE(IsLink(Path("store/dangling.mxb")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("store/new.mxb"))));

  // A loop of links is refused and changes nothing.
  fs::create_symlink("loop2", Path("loop1"));
  fs::create_symlink("loop1", Path("loop2"));
  EXPECT_FALSE(WriteProject(core, Path("loop1")));
  EXPECT_NE(desktop.lastText().find("could not be saved"), std::string::npos);
  EXPECT_TRUE(IsLink(Path("loop1")) && IsLink(Path("loop2")));
}

// A save killed while it writes leaves its temporary file; the next save of the same
// target removes it, and nothing of another name.
TEST_F(Saves, TheNextSaveRemovesTheLeftoverOfAnInterruptedSaveOfItsTarget) {
  const std::string target = Path("p.mxb");
  Write(target, "earlier\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteFileDurably(target, [](std::ostream& out) {
      out << std::string(100000, 'x');
      out.flush();
      ::raise(SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  std::set<std::string> leftovers;
  for (const std::string& name : Names(dir)) {
    if (name != "p.mxb") leftovers.insert(name);
  }
  ASSERT_EQ(leftovers.size(), 1u);
  const std::string leftover = *leftovers.begin();
  EXPECT_EQ(leftover.rfind(".p.mxb.mxb-save-", 0), 0u) << leftover;
  EXPECT_EQ(Contents(target), "earlier\r\n");

  // Files that only look alike: other targets' leftovers, other names, and a
  // temporary file that a running save holds.
  const std::vector<std::string> others{".q.mxb.mxb-save-AbC123", ".p.mxb.mxb-save-AbC12",
                                        ".p.mxb.mxb-save-AbC1234", "p.mxb.mxb-save-AbC123",
                                        ".p.mxb.mxb-save-AbC12!", ".p.mxb.new", ".p.mxb.XyZ789"};
  for (const std::string& name : others) Write(Path(name), "keep");
  Write(Path(".p.mxb.mxb-save-Held01"), "being written");
  const int held = ::open(Path(".p.mxb.mxb-save-Held01").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  fs::create_directory(Path(".p.mxb.mxb-save-Folder"));

  Saved(target);
  EXPECT_TRUE(desktop.messages.empty()) << desktop.lastText();
  std::set<std::string> expected{"p.mxb", ".p.mxb.mxb-save-Held01", ".p.mxb.mxb-save-Folder"};
  expected.insert(others.begin(), others.end());
  EXPECT_EQ(Names(dir), expected);
  for (const std::string& name : others) EXPECT_EQ(Contents(Path(name)), "keep") << name;
  ::close(held);
}

struct CutFiles : test::FileBench {};

std::string SavedProject(CutFiles& t) {
  // -2/17 needs all seventeen digits; it is the last number of the file.
  PublishMatrix(t.core, FrameId::A, Rows({{1, 2}, {3, -2.0 / 17.0}}));
  EXPECT_TRUE(WriteProject(t.core, t.Path("whole.mxb")));
  return t.Contents(t.Path("whole.mxb"));
}

TEST_F(CutFiles, AProjectCutInsideItsLastLineIsRefusedAsCutWithTheLine) {
  const std::string whole = SavedProject(*this);
  ASSERT_NE(whole.find("-0.11764705882352941\r\n"), std::string::npos) << whole;
  const std::size_t last = whole.rfind("-0.1176");
  struct Cut {
    const char* name;
    std::size_t length;
  };
  const Cut cuts[] = {
      {"inside the last number", last + std::string("-0.1176470").size()},
      {"after the last digit", whole.size() - 2},
      {"between CR and LF", whole.size() - 1},
      {"after the sign", last + 1},
      {"after the period", last + 3},
  };
  test::FakeDesktop fresh;
  Core opened(fresh);
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    Write(Path("cut.mxb"), whole.substr(0, c.length));
    fresh.messages.clear();
    const std::string before = test::Snapshot(opened);
    EXPECT_FALSE(ReadProject(opened, Path("cut.mxb")));
    EXPECT_EQ(fresh.lastText(), "The file \"" + Path("cut.mxb") +
                                    "\" cannot be read as a project file: on line 8, the file "
                                    "stops inside this line, without its line end: it has been "
                                    "cut short. Nothing has been changed.");
    EXPECT_EQ(test::Snapshot(opened), before);
  }
  Write(Path("cut.mxb"), whole);
  EXPECT_TRUE(ReadProject(opened, Path("cut.mxb"))) << fresh.lastText();
}

// Every prefix of a saved project, cut anywhere, is refused: none reads as another
// project.
TEST_F(CutFiles, NoPrefixOfASavedProjectReadsAsAProject) {
  const std::string whole = SavedProject(*this);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    std::istringstream in(whole.substr(0, n));
    EXPECT_THROW(ReadProject(in), FileFormatError) << "cut to " << n << " characters";
  }
  std::istringstream in(whole);
  EXPECT_NO_THROW(ReadProject(in));
}

TEST_F(CutFiles, AnLUFileMustEndItsLastLineATypedMatrixFileNeedNot) {
  core.wb.savedL = Rows({{1, 0}, {0.5, 1}});
  core.wb.savedU = Rows({{2, 4}, {0, -1}});
  core.wb.savedMap = Rows({{1}, {2}});
  core.wb.savedLU = true;
  Answer(Path("lu"));
  cmdSaveLU_Click(core);
  const std::string whole = Contents(Path("lu"));
  ASSERT_EQ(whole.substr(whole.size() - 4), " 2\r\n");

  Write(Path("cut"), whole.substr(0, whole.size() - 2));
  Answer(Path("cut"));
  cmdRetrieveLU_Click(core);
  EXPECT_NE(desktop.lastText().find("on line 11, the file stops inside this line"),
            std::string::npos)
      << desktop.lastText();

  // Typed by hand: no line end after the last number, bare line feeds.
  Write(Path("typed"), "2,2\n1\n2\n3\n4");
  Answer(Path("typed"));
  cmdRetrieveA_Click(core);
  EXPECT_EQ(core.wb.A(), Rows({{1, 2}, {3, 4}}));
  Write(Path("system"), "1,2\r\n 3\r\n 6\r\n 0");
  Answer(Path("system"));
  cmdRetrieveSystem_Click(core);
  EXPECT_EQ(core.wb.slot(FrameId::System).data, Rows({{3, 6}}));
}

}  // namespace
}  // namespace mxb
