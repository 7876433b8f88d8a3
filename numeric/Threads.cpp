#include "numeric/Threads.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <exception>

#include "numeric/Progress.h"

namespace mxb {

namespace {

std::atomic<int> gLimit{0};

// Below this many multiply-adds per thread a team costs more than it saves. On a
// quiet machine a few million would do; on one busy with other work a team waits for
// threads that others hold off their cores, and below this size that wait cost more
// than the team gained (bench_fast on a shared 15-core machine, docs/PERFORMANCE.md).
constexpr double kWorkPerThread = 1e7;

}  // namespace

int ThreadLimit() {
  const int limit = gLimit.load(std::memory_order_relaxed);
  if (limit > 0) return limit;
  return std::max(1, omp_get_num_procs());
}

void SetThreadLimit(int threads) { gLimit.store(std::max(0, threads), std::memory_order_relaxed); }

int ThreadsFor(double work, std::int64_t pieces) {
  if (omp_in_parallel()) return 1;
  const double byWork = work / kWorkPerThread;
  std::int64_t t = std::min<std::int64_t>(ThreadLimit(), pieces);
  if (byWork < static_cast<double>(t)) t = static_cast<std::int64_t>(byWork);
  return static_cast<int>(std::max<std::int64_t>(1, t));
}

void RunTeamRaw(int threads, void (*body)(void*, int, int), void* context) {
  if (threads <= 1 || omp_in_parallel()) {
    ProgressScope quiet(nullptr);
    body(context, 0, 1);
    return;
  }
  int raised = 0;
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    // A pooled thread keeps the flags of its last team; only this team's count.
    if (t != 0) std::feclearexcept(FE_ALL_EXCEPT);
    // Nothing inside reports progress to the person (the reports would interleave),
    // and nothing thrown may leave the team: the first exception is carried out.
    ProgressScope quiet(nullptr);
    try {
      body(context, t, omp_get_num_threads());
    } catch (...) {
#pragma omp critical(mxb_team_failure)
      if (!failure) failure = std::current_exception();
    }
    if (t != 0) {
      const int flags = std::fetestexcept(FE_ALL_EXCEPT);
      if (flags != 0) {
#pragma omp atomic
        raised |= flags;
      }
    }
  }
  if (raised != 0) std::feraiseexcept(raised);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mxb
