#include "numeric/Threads.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "numeric/Progress.h"

namespace mxb {

namespace {

std::atomic<int> gLimit{0};
std::atomic<int> gAssumedFree{0};

// The system's load average decays by e in this many seconds.
constexpr double kLoadMinute = 60.0;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::mutex gOwnLoadMutex;
OwnLoad gOwnLoad;

}  // namespace

double OwnLoad::At(double seconds) const {
  if (seconds <= at_) return load_;
  return load_ * std::exp(-(seconds - at_) / kLoadMinute);
}

void OwnLoad::Ran(int threads, double from, double to) {
  if (to <= from) return;
  const double before = At(from);
  // Over the run the average moves toward the team's threads.
  const double keep = std::exp(-(to - from) / kLoadMinute);
  load_ = before * keep + static_cast<double>(threads) * (1.0 - keep);
  at_ = to;
}

void AssumeFreeCores(int cores) { gAssumedFree.store(std::max(0, cores), std::memory_order_relaxed); }

int FreeCores() {
  const int assumed = gAssumedFree.load(std::memory_order_relaxed);
  if (assumed > 0) return assumed;
  const int cores = std::max(1, omp_get_num_procs());
  double average[1] = {0.0};
  if (getloadavg(average, 1) != 1) return cores;
  double own = 0.0;
  {
    const std::lock_guard<std::mutex> lock(gOwnLoadMutex);
    own = gOwnLoad.At(SteadySeconds());
  }
  // The calling thread is running too, and is no one else's work.
  const double others = std::max(0.0, average[0] - own - 1.0);
  const int busy = static_cast<int>(others + 0.5);
  return std::max(1, cores - busy);
}

int ThreadLimit() {
  const int limit = gLimit.load(std::memory_order_relaxed);
  if (limit > 0) return limit;
  return std::max(1, omp_get_num_procs());
}

void SetThreadLimit(int threads) { gLimit.store(std::max(0, threads), std::memory_order_relaxed); }

// The default threshold (TeamThreshold in Threads.h): below 10 million multiply-adds
// per thread a team costs more than it saves. On a quiet machine a few million would
// do; on one busy with other work a team waits for threads that others hold off their
// cores, and below this size that wait cost more than the team gained (bench_fast on
// a shared 15-core machine, docs/PERFORMANCE.md).
int ThreadsFor(double work, std::int64_t pieces, const TeamThreshold& threshold) {
  if (omp_in_parallel()) return 1;
  if (work <= 0.0 || work < threshold.teamWork) return 1;
  const int limit = threshold.limit > 0 ? threshold.limit : ThreadLimit();
  std::int64_t t = std::min<std::int64_t>(limit, pieces);
  // No division by a zero threshold: the flags it raised would reach the task's watch.
  if (threshold.threadWork > 0.0) {
    const double byWork = work / threshold.threadWork;
    if (byWork < static_cast<double>(t)) t = static_cast<std::int64_t>(byWork);
  }
  return static_cast<int>(std::max<std::int64_t>(1, t));
}

void RunTeamRaw(int threads, TeamLoad load, void (*body)(void*, int, int), void* context) {
  const bool nested = omp_in_parallel() != 0;
  // On a machine that others share, a team of every core waits at each join for
  // threads the system has put aside, and its spinning members keep the others from
  // running: Adapt takes only the cores the other work leaves free. (The library's
  // own adjustment goes by the fifteen-minute average, this process's earlier teams
  // included, and kept the teams small long after a busy spell.) The setting belongs
  // to the calling thread; it is put back for whoever runs next.
  if (!nested && threads > 1 && load == TeamLoad::Adapt) threads = std::min(threads, FreeCores());
  if (threads <= 1 || nested) {
    ProgressScope quiet(nullptr);
    body(context, 0, 1);
    return;
  }
  const int wasDynamic = omp_get_dynamic();
  if (load != TeamLoad::Leave) omp_set_dynamic(0);
  const double from = SteadySeconds();
  int ran = threads;
  int raised = 0;
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    if (t == 0) ran = omp_get_num_threads();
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
  if (load != TeamLoad::Leave) omp_set_dynamic(wasDynamic);
  {
    const std::lock_guard<std::mutex> lock(gOwnLoadMutex);
    gOwnLoad.Ran(ran, from, SteadySeconds());
  }
  if (raised != 0) std::feraiseexcept(raised);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mxb
