// Teams: what a team's body sees, the pool's threads when the system refuses some,
// the program's thread cap, and this process's own share of the load average that
// sizes the teams taking only the free cores.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "numeric/Adjoint.h"
#include "numeric/Basic.h"
#include "numeric/Definiteness.h"
#include "numeric/Determinant.h"
#include "numeric/Eigen.h"
#include "numeric/EigenKernels.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/Progress.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"
#include "numeric/Threads.h"
#include "reference/ReferenceLoops.h"

namespace mxb {
namespace {

Matrix Random(std::int32_t rows, std::int32_t cols, unsigned seed) {
  std::mt19937_64 g(seed);
  Matrix a(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i)
    for (std::int32_t j = 1; j <= cols; ++j)
      a(i, j) = static_cast<double>(g() % 2001) / 1000.0 - 1.0 + (i == j ? 4.0 : 0.0);
  return a;
}

Matrix Symmetric(std::int32_t n, unsigned seed) {
  Matrix a = Random(n, n, seed);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j < i; ++j) a(i, j) = a(j, i);
  return a;
}

bool SameBits(const Matrix& x, const Matrix& y) {
  return x.rows() == y.rows() && x.cols() == y.cols() &&
         std::memcmp(x.data(), y.data(), sizeof(double) * x.rows() * x.cols()) == 0;
}

// Puts back every switch a test turned: the variable, the setting, the limits, the
// injected failures, the assumed load.
class ThreadSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("MATRIVO_THREADS");
    if (v != nullptr) variable_ = v;
    Clear();
  }
  void TearDown() override {
    if (variable_) {
      setenv("MATRIVO_THREADS", variable_->c_str(), 1);
    } else {
      unsetenv("MATRIVO_THREADS");
    }
    ReadThreadsVariable();
    SetThreadSetting(0);
    SetThreadLimit(0);
    FailThreadStartsAfter(-1);
    AssumeFreeCores(0);
  }
  static void Clear() {
    unsetenv("MATRIVO_THREADS");
    ReadThreadsVariable();
    SetThreadSetting(0);
    SetThreadLimit(0);
    FailThreadStartsAfter(-1);
  }
  static void SetVariable(const char* value) {
    setenv("MATRIVO_THREADS", value, 1);
    ReadThreadsVariable();
  }

 private:
  std::optional<std::string> variable_;
};

// The system's one-minute average moves toward the running count by 1 - 1/e a minute
// and falls by e a minute when nothing runs; the own share must follow it, or the
// free cores would count this process's earlier teams as other work.
TEST(OwnLoad, FollowsTheSystemsOneMinuteAverage) {
  OwnLoad own;
  EXPECT_EQ(own.At(100.0), 0.0);

  own.Ran(15, 100.0, 160.0);
  const double afterAMinute = 15.0 * (1.0 - std::exp(-1.0));
  EXPECT_NEAR(own.At(160.0), afterAMinute, 1e-12);
  EXPECT_NEAR(own.At(220.0), afterAMinute * std::exp(-1.0), 1e-12);

  // A second team later starts from what is left of the first.
  own.Ran(4, 220.0, 250.0);
  const double keep = std::exp(-0.5);
  EXPECT_NEAR(own.At(250.0), afterAMinute * std::exp(-1.0) * keep + 4.0 * (1.0 - keep), 1e-12);

  // A reading before the last change sees the share as it was left, not a rise.
  EXPECT_NEAR(own.At(200.0), own.At(250.0), 1e-12);
}

// The other work is the larger of the average's and the moment's readings: a load
// that has just begun shows in the runnable count before the average sees it, one
// that comes and goes stays in the average; this process's own threads are never
// another's work, and a team always has the calling thread.
TEST(FreeCores, TakesTheLargerOfTheAverageAndTheMoment) {
  struct Case {
    const char* what;
    double average, own;
    int runnable, ownRunnable;
    int free;
  };
  const Case cases[] = {
      {"quiet: the caller alone runs", 0.6, 0.0, 1, 1, 15},
      {"quiet, the moment unknown", 0.6, 0.0, 0, 1, 15},
      {"13 busy loops the average has seen", 13.9, 0.0, 14, 1, 2},
      {"13 busy loops begun 20 s ago", 4.2, 0.0, 14, 1, 2},
      {"the busy loops just ended", 12.0, 0.0, 1, 1, 4},
      {"own spinning members are no one else's", 1.0, 0.0, 9, 9, 15},
      {"own earlier teams in the average", 14.5, 13.5, 1, 1, 15},
      {"more load than cores", 40.0, 0.0, 41, 1, 1},
      {"a reading below the own count", 0.0, 2.0, 1, 3, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FreeCoresFrom(15, c.average, c.own, c.runnable, c.ownRunnable), c.free) << c.what;
  }
}

// Every member runs once with its own number, all agree on the count, and all run at
// the same time (each waits for the others, as the routines' own barriers do),
// however many threads the load leaves.
TEST(RunTeam, EveryMemberRunsOnceAndAllAtOnce) {
  const int cores = Cores();
  for (const TeamLoad load : {TeamLoad::Adapt, TeamLoad::Fixed, TeamLoad::Leave}) {
    for (const int asked : {1, 2, cores, 2 * cores}) {
      std::mutex m;
      std::multiset<int> members;
      std::set<int> counts;
      std::atomic<int> arrived{0};
      std::atomic<bool> timedOut{false};
      RunTeam(
          asked,
          [&](int t, int count) {
            {
              const std::lock_guard<std::mutex> lock(m);
              members.insert(t);
              counts.insert(count);
            }
            arrived.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (arrived.load() < count) {
              if (std::chrono::steady_clock::now() > until) {
                timedOut = true;
                break;
              }
              std::this_thread::yield();
            }
          },
          load);
      EXPECT_FALSE(timedOut) << "a member never came";
      ASSERT_EQ(counts.size(), 1u);
      const int count = *counts.begin();
      EXPECT_GE(count, 1);
      EXPECT_LE(count, asked);
      // Never more than the program's cap, which is every core unless set.
      if (load == TeamLoad::Fixed) {
        EXPECT_EQ(count, std::min(asked, ThreadCap()));
      }
      ASSERT_EQ(members.size(), static_cast<std::size_t>(count));
      for (int t = 0; t < count; ++t) EXPECT_EQ(members.count(t), 1u) << "member " << t;
    }
  }
}

// A team of tasks lets go the members that have not started by the time the caller
// is done; the pool must come out of that whole: every task taken exactly once, no
// member running a part that was taken back, and the teams after it, tasks or
// not, getting every member they are promised.
TEST(RunTasks, TakesBackThePartsOfLateMembersAndLeavesThePoolWhole) {
  AssumeFreeCores(Cores());
  const int threads = std::min(Cores(), 4);
  for (int round = 0; round < 300; ++round) {
    constexpr int kTasks = 64;
    std::vector<std::atomic<int>> taken(kTasks);
    std::atomic<int> next{0};
    std::atomic<int> ran{0};
    // Short tasks, so that the caller often takes them all before a member starts.
    RunTasks(threads, [&](int, int count) {
      EXPECT_LE(count, threads);
      ran.fetch_add(1);
      for (int task = next.fetch_add(1); task < kTasks; task = next.fetch_add(1)) taken[task].fetch_add(1);
    });
    EXPECT_GE(ran.load(), 1);
    for (int task = 0; task < kTasks; ++task) ASSERT_EQ(taken[task].load(), 1) << "round " << round << ", task " << task;
    if (round % 10 != 0) continue;
    // A team whose members wait for one another still gets them all.
    std::atomic<int> arrived{0};
    std::atomic<bool> timedOut{false};
    RunTeam(threads, [&](int, int count) {
      arrived.fetch_add(1);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (arrived.load() < count && !timedOut) {
        if (std::chrono::steady_clock::now() > until) timedOut = true;
        std::this_thread::yield();
      }
    });
    ASSERT_FALSE(timedOut) << "round " << round << ": a member never came";
  }
  // Whoever takes a task: its flags reach the calling thread, and its exception comes
  // out of the team.
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> next{0};
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double big = 1e308;
    EXPECT_THROW(RunTasks(threads,
                          [&](int, int) {
                            for (int task = next.fetch_add(1); task < 8; task = next.fetch_add(1)) {
                              if (task == 5) big = big * 10.0;
                              if (task == 7) throw std::runtime_error("task failed");
                            }
                          }),
                 std::runtime_error);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "round " << round;
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  AssumeFreeCores(0);
}

// A shared loop runs every part exactly once, each on a thread number below the
// team's size, whether the members come at once, late or not at all: many short
// loops back to back, where most members find the parts gone and are let go, must
// neither lose nor repeat a part, nor hand a let-go member's part to a later loop.
TEST(RunParts, EveryPartRunsOnceWhoeverComes) {
  const int cores = Cores();
  for (const TeamLoad load : {TeamLoad::Adapt, TeamLoad::Fixed}) {
    for (const int asked : {1, 2, cores, 2 * cores}) {
      for (const std::int64_t parts : {std::int64_t{1}, std::int64_t{3}, std::int64_t{200}}) {
        SCOPED_TRACE("asked " + std::to_string(asked) + ", parts " + std::to_string(parts));
        for (int round = 0; round < 50; ++round) {
          std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
          std::atomic<int> badThread{0};
          RunParts(
              asked, parts,
              [&](std::int64_t p, int t) {
                if (t < 0 || t >= asked) badThread.fetch_add(1);
                runs[static_cast<std::size_t>(p)].fetch_add(1);
              },
              load);
          EXPECT_EQ(badThread.load(), 0);
          for (std::int64_t p = 0; p < parts; ++p) {
            ASSERT_EQ(runs[static_cast<std::size_t>(p)].load(), 1) << "part " << p;
          }
        }
      }
    }
  }
}

// An exception in a part comes out on the calling thread and stops the loop from
// beginning more parts.
TEST(RunParts, BeginsNoPartAfterAFailure) {
  std::atomic<int> begun{0};
  try {
    RunParts(
        4, 100000,
        [&](std::int64_t p, int) {
          begun.fetch_add(1);
          if (p == 10) throw std::runtime_error("part failed");
          // Parts that take a while, so that the others do not run through all of
          // them while the failing thread waits for a core on a busy machine.
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        },
        TeamLoad::Fixed);
    ADD_FAILURE() << "the exception was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part failed");
  }
  EXPECT_LT(begun.load(), 100000) << "parts went on after the failure";
}

class RecordingSink : public ProgressSink {
 public:
  bool Advance(double) override {
    ++reports;
    return false;  // a report that arrived would cancel
  }
  int reports = 0;
};

// What each member of a team may rely on, whichever member does it: its flags reach
// the calling thread, the first exception comes out once all are done, no team
// starts inside it, and its progress reports go nowhere.
TEST(RunTeam, KeepsItsPromisesOnEveryMember) {
  constexpr int kAsked = 4;
  for (int who = 0; who < kAsked; ++who) {
    SCOPED_TRACE("member " + std::to_string(who));
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double big = 1e308;
    RunTeam(
        kAsked, [&](int t, int) { if (t == who) big = big * 10.0; }, TeamLoad::Fixed);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);

    std::atomic<int> finished{0};
    try {
      RunTeam(
          kAsked,
          [&](int t, int) {
            if (t == who) throw std::runtime_error("member failed");
            finished.fetch_add(1);
          },
          TeamLoad::Fixed);
      ADD_FAILURE() << "the exception was lost";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "member failed");
    }
    EXPECT_EQ(finished.load(), kAsked - 1) << "the others ran to their end first";

    std::atomic<int> inner{0};
    std::atomic<int> innerCount{0};
    RecordingSink sink;
    const ProgressScope scope(&sink);
    EXPECT_NO_THROW(RunTeam(
        kAsked,
        [&](int t, int) {
          if (t != who) return;
          inner = ThreadsFor(1e12, 1000);
          RunTeam(kAsked, [&](int, int count) { innerCount = count; }, TeamLoad::Fixed);
          ReportProgress(1, 2);
        },
        TeamLoad::Fixed));
    EXPECT_EQ(inner.load(), 1);
    EXPECT_EQ(innerCount.load(), 1);
    EXPECT_EQ(sink.reports, 0);
  }
}

// The system refuses the k-th new thread: the team runs on the members it got, all
// of them at once, the calling thread alone if need be, and the routines give the
// same bits as on one thread. Nothing ends the program.
TEST_F(ThreadSwitches, ATeamRunsOnTheThreadsTheSystemGives) {
  const Matrix a = Random(400, 400, 1);
  const Matrix b = Random(400, 400, 2);
  const Matrix product = reference::Product(a, b);
  const Matrix g = Random(660, 660, 3);
  const std::optional<Matrix> inverse = reference::Inverse(g).inverse;
  ASSERT_TRUE(inverse);
  AssumeFreeCores(Cores());
  for (const int starts : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(starts) + " thread starts before the refusals");
    ReleaseIdleThreads();
    FailThreadStartsAfter(starts);
    std::atomic<int> arrived{0};
    int count = 0;
    RunTeam(
        6,
        [&](int t, int n) {
          arrived.fetch_add(1);
          while (arrived.load() < n) std::this_thread::yield();
          if (t == 0) count = n;
        },
        TeamLoad::Fixed);
    EXPECT_EQ(count, 1 + starts);
    EXPECT_EQ(arrived.load(), 1 + starts);

    SetThreadLimit(6);
    EXPECT_TRUE(SameBits(Product(a, b), product));
    const InverseResult got = Inverse(g);
    ASSERT_TRUE(got.inverse);
    EXPECT_TRUE(SameBits(*got.inverse, *inverse));
    SetThreadLimit(0);
    FailThreadStartsAfter(-1);
  }
  // Once the system gives threads again, teams grow again.
  ReleaseIdleThreads();
  int count = 0;
  RunTeam(3, [&](int t, int n) { if (t == 0) count = n; }, TeamLoad::Fixed);
  EXPECT_EQ(count, 3);
}

TEST_F(ThreadSwitches, ARefusedThreadStartIsAnAnswerNotAnException) {
  FailThreadStartsAfter(1);
  std::atomic<bool> ran{false};
  std::optional<std::thread> first = TryStartThread([&] { ran = true; });
  ASSERT_TRUE(first);
  first->join();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TryStartThread([] {}));
  FailThreadStartsAfter(-1);
  std::optional<std::thread> again = TryStartThread([] {});
  ASSERT_TRUE(again);
  again->join();
}

// MATRIVO_THREADS holds a whole number from 1 on, or it is not heeded; it wins over
// the stored setting, and nothing the routines or the tests ask goes past the cap.
TEST_F(ThreadSwitches, TheVariableCapsEveryTeamAndWinsOverTheSetting) {
  struct Case {
    const char* text;  // nullptr: unset
    int setting;
    int cap;  // 0: every core
  };
  const Case cases[] = {
      {nullptr, 0, 0}, {"1", 0, 1},    {"3", 0, 3},    {"2", 5, 2},      {nullptr, 5, 5},
      {"0", 5, 5},     {"-2", 0, 0},   {"abc", 0, 0},  {"2x", 0, 0},     {"", 3, 3},
      {" 2", 0, 0},    {"1", 1000, 1}, {"99999999999", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "unset") + ", setting " + std::to_string(c.setting));
    if (c.text) {
      SetVariable(c.text);
    } else {
      unsetenv("MATRIVO_THREADS");
      ReadThreadsVariable();
    }
    SetThreadSetting(c.setting);
    const int cap = c.cap > 0 ? c.cap : Cores();
    EXPECT_EQ(ThreadCap(), cap);
    EXPECT_EQ(ThreadLimit(), std::min(cap, Cores()));
    SetThreadLimit(64);
    EXPECT_EQ(ThreadLimit(), std::min(cap, 64));
    EXPECT_LE(ThreadsFor(1e15, 1 << 20, TeamThreshold{0.0, 1.0, 64}), cap);
    int count = 0;
    RunTeam(std::min(cap + 1, 64), [&](int t, int n) { if (t == 0) count = n; }, TeamLoad::Fixed);
    EXPECT_EQ(count, std::min(cap, 64));
    SetThreadLimit(0);
  }
}

// The team a caller cuts its work for is the one the team gives: the free cores, the
// cap, the caller's fixed size, one inside a team.
TEST_F(ThreadSwitches, TheTeamSizeIsTheTeamThatComes) {
  if (Cores() < 4) GTEST_SKIP() << "too few cores for a team of three";
  const auto given = [](int threads, TeamLoad load) {
    int count = 0;
    RunTeam(threads, [&](int t, int n) { if (t == 0) count = n; }, load);
    return count;
  };
  AssumeFreeCores(3);
  EXPECT_EQ(TeamSize(8), 3);
  EXPECT_EQ(TeamSize(8), given(8, TeamLoad::Adapt));
  EXPECT_EQ(TeamSize(2), 2);
  EXPECT_EQ(TeamSize(0), 1);
  EXPECT_EQ(TeamSize(8, TeamLoad::Fixed), std::min(8, Cores()));
  EXPECT_EQ(TeamSize(8, TeamLoad::Fixed), given(8, TeamLoad::Fixed));
  int inside = 0;
  RunTeam(2, [&](int t, int) { if (t == 0) inside = TeamSize(8, TeamLoad::Fixed); }, TeamLoad::Fixed);
  EXPECT_EQ(inside, 1);
  SetVariable("2");
  EXPECT_EQ(TeamSize(8, TeamLoad::Fixed), 2);
}

// With MATRIVO_THREADS=1 every routine runs on the calling thread, at sizes where
// each of them otherwise starts teams of its own.
TEST_F(ThreadSwitches, OneThreadByTheVariableMeansNoTeamAnywhere) {
  if (Cores() < 2) GTEST_SKIP() << "one core: there are no teams to forbid";
  const Matrix a = Random(400, 400, 4);
  const Matrix b = Random(400, 400, 5);
  const Matrix large = Random(700, 700, 6);
  const Matrix small = Random(40, 40, 7);
  const Matrix symmetric = Symmetric(60, 8);
  const Matrix system = Random(700, 701, 9);
  const LUFactorsResult lu = LUFactors(large, true);
  ASSERT_TRUE(lu.factored);
  const Matrix rhs = Random(700, 1, 10);
  const Matrix tall = Random(1400, 301, 11);
  struct Routine {
    const char* name;
    bool teams;
    std::function<void()> run;
  };
  // `teams`: the routine starts a team of its own at this size without the variable,
  // so the capped run shows the cap at work; the others run on one thread here
  // anyway, and the capped run keeps them there should they start teams later.
  const Routine routines[] = {
      {"product", true, [&] { Product(a, b); }},
      {"determinant", true, [&] { Determinant(large); }},
      {"LU factors", true, [&] { LUFactors(large, true); }},
      {"LU factors without pivoting", true, [&] { LUFactors(large, false); }},
      {"QR factors", false, [&] { QRFactors(a); }},
      {"inverse", true, [&] { Inverse(large); }},
      {"adjoint by inverse", true, [&] { AdjointByInverse(large); }},
      {"adjoint by cofactors", true, [&] { AdjointByCofactors(small); }},
      {"definiteness", false, [&] { Definiteness(large); }},
      {"one-shot solution", false, [&] { SolveAugmented(system); }},
      {"solution by LU factors", false, [&] { SolveByFactors(rhs, lu.L, lu.U, lu.map); }},
      {"normal equations", true, [&] { SolveNormalEquations(tall); }},
      {"eigenvalues and eigenvectors", true,
       [&] {
         const EigenvalueSearch found = FindEigenvalues(symmetric, 1e-10, 200, 0.1);
         std::vector<std::uint32_t> seeds(static_cast<std::size_t>(found.foundCount), 7u);
         InverseIteration(symmetric, found, 1e-10, 200, 0.0, seeds);
       }},
  };
  eigenkernels::AdaptTeamsToLoad(false);
  eigenkernels::TeamsForAnySize(true);
  AssumeFreeCores(Cores());
  for (const Routine& r : routines) {
    SCOPED_TRACE(r.name);
    Clear();
    TakeWidestTeam();
    r.run();
    if (r.teams) {
      EXPECT_GT(TakeWidestTeam(), 1) << "no team without the variable";
    }

    SetVariable("1");
    ReleaseIdleThreads();
    TakeWidestTeam();
    r.run();
    EXPECT_EQ(TakeWidestTeam(), 1);
    // Not even a tests' pin of the thread count gets past it.
    SetThreadLimit(Cores());
    r.run();
    EXPECT_EQ(TakeWidestTeam(), 1);
  }
  eigenkernels::TeamsForAnySize(false);
  eigenkernels::AdaptTeamsToLoad(true);
}

}  // namespace
}  // namespace mxb
