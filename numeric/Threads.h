#pragma once

#include <cstdint>

namespace mxb {

// How many threads the numeric routines may use. The default is every core the
// machine offers; the tests pin it to compare one, two and all threads.
int ThreadLimit();
// Sets the limit; 0 (or less) goes back to the default.
void SetThreadLimit(int threads);

// How many threads pay for `work` multiply-adds split `pieces` ways at most: one
// below the size where starting a team costs more than it saves, never more than
// the limit. Inside a running team it is always one (teams are not nested).
int ThreadsFor(double work, std::int64_t pieces);

// Runs body(t, count) on count threads at once (t = 0 is the calling thread) and
// returns when all are done. The floating-point flags the team raises end up on the
// calling thread, where the task's watch reads them. Progress reports inside the
// body go nowhere; an exception thrown by the body (running out of memory) is
// carried out of the team and rethrown on the calling thread once all are done.
void RunTeamRaw(int threads, void (*body)(void* context, int t, int count), void* context);

template <class F>
void RunTeam(int threads, F&& body) {
  RunTeamRaw(
      threads,
      [](void* context, int t, int count) { (*static_cast<F*>(context))(t, count); },
      static_cast<void*>(&body));
}

}  // namespace mxb
