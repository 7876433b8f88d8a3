#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

namespace mxb {

// The cores this process may run on.
int Cores();

// How many threads the numeric routines may use. The default is every core the
// machine offers; the tests pin it to compare one, two and all threads. Never more
// than ThreadCap().
int ThreadLimit();
// Sets the limit; 0 (or less) goes back to the default.
void SetThreadLimit(int threads);

// The program's own cap on every team, whoever sizes it: MATRIVO_THREADS when it
// holds a whole number from 1 on, else the person's stored setting, else every core.
// 1 means no team at all: every routine runs on the calling thread.
int ThreadCap();
// The person's stored setting (the ui keeps it); 0 (or less): none, every core.
void SetThreadSetting(int threads);
int ThreadSetting();
// MATRIVO_THREADS as read when the program started: its number, or 0 when it is
// unset or holds no whole number from 1 on.
int ThreadsVariable();
// For the tests: reads MATRIVO_THREADS again.
void ReadThreadsVariable();

// Where a team starts to pay. No team for less than `teamWork` multiply-adds in all
// (nor for none), no member with less than `threadWork` of them (0: no such
// bound); never more than `limit` threads (0: ThreadLimit()).
struct TeamThreshold {
  double teamWork = 0.0;
  double threadWork = 1e7;
  int limit = 0;
};

// How many threads pay for `work` multiply-adds split `pieces` ways at most: one
// below the threshold, never more than its limit. The default threshold is the one
// of the eliminations and products; see Threads.cpp. Inside a running team it is
// always one (teams are not nested).
int ThreadsFor(double work, std::int64_t pieces, const TeamThreshold& threshold = {});

// How a team treats a machine that others share.
enum class TeamLoad {
  Leave,  // the program's default, which is Adapt
  Adapt,  // the team gets no more threads than the cores other work leaves free
  Fixed,  // the team has the threads asked for, as far as the system gives them
};

// The most threads a team of `threads` gets now, as RunTeam, RunTasks and RunParts
// size it: at most ThreadCap() and, unless the load is Fixed, FreeCores(); 1 inside
// a running team. For a caller that cuts its work before the team starts: work cut
// for more threads than come runs on fewer, each packing and meeting as if for a
// part of the whole (a product cut for every core and run by the calling thread alone
// took a tenth longer than on one thread). Such a caller passes TeamLoad::Fixed to
// the team, which then reads the load no second time.
int TeamSize(int threads, TeamLoad load = TeamLoad::Adapt);

// Runs body(t, count) on count threads at once (t = 0 is the calling thread) and
// returns when all are done. count is at most `threads` and ThreadCap(), and, unless
// the load is Fixed, FreeCores(). The members come from a pool of the program's own
// threads; when the system refuses a new thread the team runs on the threads it has,
// the calling thread alone if need be. count is fixed before the body starts, and all
// count members run at the same time, so a body may wait for the others. The
// floating-point flags the team raises end up on the calling thread, where the
// task's watch reads them. Progress reports inside the body go nowhere; an exception
// thrown by the body (running out of memory) is carried out of the team and rethrown
// on the calling thread once all are done.
// Members waiting for the next team, and a caller waiting for its members, spin
// briefly and then sleep.
void RunTeamRaw(int threads, TeamLoad load, void (*body)(void* context, int t, int count),
                void* context);

// The same for a body that shares its work out as tasks that the members take as
// they come free and never waits for another member: members that have not started
// by the time the calling thread's own call returns are let go without running, so
// that one waiting for a core holds up no one. count is then the most members that
// may take part.
void RunTasksRaw(int threads, TeamLoad load, void (*body)(void* context, int t, int count), void* context);

// A loop of tasks on such a team: part(p, t) once for every p in [0, parts), each
// thread taking the next part when it is done with the last (t below the team's size,
// one t per thread), so that a stalled member costs at most the part it holds. Flags
// and exceptions as RunTeamRaw's; after an exception no further parts are begun.
void RunPartsRaw(int threads, std::int64_t parts, TeamLoad load,
                 void (*part)(void* context, std::int64_t part, int t), void* context);

template <class F>
void RunParts(int threads, std::int64_t parts, F&& part, TeamLoad load = TeamLoad::Adapt) {
  using Part = std::remove_reference_t<F>;
  RunPartsRaw(
      threads, parts, load,
      [](void* context, std::int64_t p, int t) { (*static_cast<Part*>(context))(p, t); },
      const_cast<void*>(static_cast<const void*>(&part)));
}

// This process's own share of the one-minute load average, as the system counts it:
// each team adds its threads for as long as it ran, and the share decays as the
// system's average does (by e every minute). The cores that others leave free are the
// cores less the system's average less this share, so that a long run does not take
// its own earlier teams for other work, and other work shows within a minute.
class OwnLoad {
 public:
  // The share at `seconds` (a steady clock's reading), decayed since the last change.
  double At(double seconds) const;
  // A team of `threads` ran from `from` to `to` seconds.
  void Ran(int threads, double from, double to);

 private:
  double load_ = 0.0;
  double at_ = 0.0;
};

// The cores free for a team: every core less the other work and the calling
// thread; at least one. The other work is the larger of two readings: the
// one-minute load average less this process's own share, and the threads runnable at
// this moment less this process's own (the calling thread and the pool's members
// spinning for their next team). The moment shows a load that has just begun, which
// the average takes a minute to see; the average keeps one that comes and goes.
int FreeCores();
// The same from given readings: `runnable` 0 when the moment is unknown.
int FreeCoresFrom(int cores, double average, double own, int runnable, int ownRunnable);
// For the tests: FreeCores gives `cores` from now on, as on a machine that others
// keep that busy; 0 measures them again.
void AssumeFreeCores(int cores);

// Starts a thread running `run`; empty when the system refuses one (too many
// threads, no address space left), never an exception for that. Every thread of the
// program is started here, so the tests can make starts fail.
std::optional<std::thread> TryStartThread(std::function<void()> run);

// For the tests: from now on the first `starts` thread starts succeed and every
// later one fails, as when the system refuses them; a negative number stops it.
void FailThreadStartsAfter(int starts);
// For the tests: ends the pooled threads that wait for a team, so the next team
// starts its members afresh. Returns how many there were.
int ReleaseIdleThreads();
// For the tests: the most members any team had since the last call (1 when no team
// ran), and the count is started afresh.
int TakeWidestTeam();

template <class F>
void RunTeam(int threads, F&& body, TeamLoad load = TeamLoad::Adapt) {
  using Body = std::remove_reference_t<F>;
  RunTeamRaw(
      threads, load,
      [](void* context, int t, int count) { (*static_cast<Body*>(context))(t, count); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

template <class F>
void RunTasks(int threads, F&& body, TeamLoad load = TeamLoad::Adapt) {
  using Body = std::remove_reference_t<F>;
  RunTasksRaw(
      threads, load,
      [](void* context, int t, int count) { (*static_cast<Body*>(context))(t, count); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace mxb
