#pragma once

#include <cstdint>
#include <type_traits>

namespace mxb {

// How many threads the numeric routines may use. The default is every core the
// machine offers; the tests pin it to compare one, two and all threads.
int ThreadLimit();
// Sets the limit; 0 (or less) goes back to the default.
void SetThreadLimit(int threads);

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
  Leave,  // the calling thread's own setting
  Adapt,  // the team gets no more threads than the cores other work leaves free
  Fixed,  // the team has the threads asked for
};

// Runs body(t, count) on count threads at once (t = 0 is the calling thread) and
// returns when all are done. The floating-point flags the team raises end up on the
// calling thread, where the task's watch reads them. Progress reports inside the
// body go nowhere; an exception thrown by the body (running out of memory) is
// carried out of the team and rethrown on the calling thread once all are done.
// With Adapt or Fixed the calling thread's setting is put back when the team ends.
void RunTeamRaw(int threads, TeamLoad load, void (*body)(void* context, int t, int count),
                void* context);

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

// The cores free for a team: every core less the other work's share of the
// one-minute load average and the calling thread; at least one.
int FreeCores();
// For the tests: FreeCores gives `cores` from now on, as on a machine that others
// keep that busy; 0 measures them again.
void AssumeFreeCores(int cores);

template <class F>
void RunTeam(int threads, F&& body, TeamLoad load = TeamLoad::Leave) {
  using Body = std::remove_reference_t<F>;
  RunTeamRaw(
      threads, load,
      [](void* context, int t, int count) { (*static_cast<Body*>(context))(t, count); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace mxb
