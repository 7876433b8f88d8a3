#include "numeric/Threads.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>

#include "numeric/Progress.h"

namespace mxb {

namespace {

std::atomic<int> gLimit{0};
std::atomic<int> gAssumedFree{0};
std::atomic<int> gSetting{0};
std::atomic<int> gWidest{1};
// Thread starts left before the injected failures begin; negative: none injected.
std::atomic<int> gStartsBeforeFailure{-1};

// The system's load average decays by e in this many seconds.
constexpr double kLoadMinute = 60.0;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::mutex gOwnLoadMutex;
OwnLoad gOwnLoad;

int MeasureCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// A whole number from 1 on, or 0.
int ParseThreads(const char* text) {
  if (text == nullptr) return 0;
  const char* end = text + std::strlen(text);
  int value = 0;
  const auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || value < 1) return 0;
  return value;
}

std::atomic<int>& VariableSlot() {
  static std::atomic<int> slot{ParseThreads(std::getenv("MATRIVO_THREADS"))};
  return slot;
}

// --- The pool ---------------------------------------------------------------

// True on the pool's threads, and on a calling thread while its team runs: no team
// starts inside a team.
thread_local bool tInTeam = false;

// How long a waiting thread spins before it sleeps: long enough to catch the next
// step of a routine that runs teams back to back, short enough that idle members do
// not keep the cores from other work. An elimination runs a team after each leaf
// of some hundred microseconds on the calling thread; a member woken from its sleep
// took 100 to 250 microseconds to start on this virtual machine, spinning ones 3 to
// 15 (teams of 2 to 8).
constexpr auto kSpin = std::chrono::microseconds(1000);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The pool's members spinning for their next team at this moment: they count among
// the system's runnable threads, and are no one else's work.
std::atomic<int> gSpinningMembers{0};

// Counts a member as spinning while it lives.
class Spinning {
 public:
  explicit Spinning(std::atomic<int>* count) : count_(count) {
    if (count_ != nullptr) count_->fetch_add(1, std::memory_order_relaxed);
  }
  ~Spinning() {
    if (count_ != nullptr) count_->fetch_sub(1, std::memory_order_relaxed);
  }
  Spinning(const Spinning&) = delete;
  Spinning& operator=(const Spinning&) = delete;

 private:
  std::atomic<int>* count_;
};

// Waits until `state` no longer holds `value` and returns what it holds then; while
// it spins, `spinning` (when given) counts it.
int WaitWhile(const std::atomic<int>& state, int value, std::atomic<int>* spinning = nullptr) {
  int now = state.load(std::memory_order_acquire);
  if (now != value) return now;
  const auto until = std::chrono::steady_clock::now() + kSpin;
  {
    Spinning spin(spinning);
    for (int i = 1;; ++i) {
      Relax();
      now = state.load(std::memory_order_acquire);
      if (now != value) return now;
      if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    }
  }
  for (;;) {
    state.wait(value, std::memory_order_acquire);
    now = state.load(std::memory_order_acquire);
    if (now != value) return now;
  }
}

struct Team {
  void (*body)(void*, int, int) = nullptr;
  void* context = nullptr;
  int count = 1;
  std::fenv_t environment{};
  std::atomic<int> raised{0};
  std::mutex failureMutex;
  std::exception_ptr failure;

  void Fail(std::exception_ptr e) {
    const std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure) failure = std::move(e);
  }
};

// A member's state: Idle while it waits for a team (and while it is handed out),
// Run once a caller has given it its part, Busy once the member has taken it up,
// Stop when the pool lets it go. A caller of a shared loop may take Run back to Idle
// before the member comes: the member then never touches that team.
enum MemberState : int { kIdle = 0, kRun = 1, kStop = 2, kBusy = 3 };

// One pooled thread. It lives as long as its thread, and its state is the one word
// both sides wait on, so nothing of a finished team is touched after its caller
// has seen every member back at Idle.
struct Member {
  std::atomic<int> state{kIdle};
  Team* team = nullptr;
  int t = 0;
  Member* next = nullptr;  // in the idle list, or in a team's chain
  std::thread thread;      // joined only when the pool lets the member go
};

void RunPart(Team& team, int t) {
  // The caller's rounding and masks, none of its raised flags: only this team's.
  std::fesetenv(&team.environment);
  std::feclearexcept(FE_ALL_EXCEPT);
  {
    ProgressScope quiet(nullptr);
    try {
      team.body(team.context, t, team.count);
    } catch (...) {
      team.Fail(std::current_exception());
    }
  }
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  if (flags != 0) team.raised.fetch_or(flags, std::memory_order_relaxed);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void MemberLoop(Member* m) {
  tInTeam = true;
  for (;;) {
    const int s = WaitWhile(m->state, kIdle, &gSpinningMembers);
    if (s == kStop) break;
    // The team is read only once the member holds its part: a caller that let it go
    // meanwhile may already have handed it to another team.
    int expected = kRun;
    if (!m->state.compare_exchange_strong(expected, kBusy, std::memory_order_acq_rel)) {
      if (expected == kStop) break;
      continue;
    }
    RunPart(*m->team, m->t);
    m->team = nullptr;
    m->state.store(kIdle, std::memory_order_release);
    m->state.notify_all();
  }
}

class Pool {
 public:
  // Up to `wanted` members, pooled ones first, then newly started ones until the
  // system refuses one. Returns the chain and its length in `got`.
  Member* Take(int wanted, int& got) {
    got = 0;
    Member* chain = nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    while (got < wanted && idle_ != nullptr) {
      Member* m = idle_;
      idle_ = m->next;
      m->next = chain;
      chain = m;
      ++got;
    }
    while (got < wanted) {
      Member* m = Start();
      if (m == nullptr) break;
      m->next = chain;
      chain = m;
      ++got;
    }
    return chain;
  }

  void Give(Member* chain) {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (chain != nullptr) {
      Member* next = chain->next;
      chain->next = idle_;
      idle_ = chain;
      chain = next;
    }
  }

  int ReleaseIdle() {
    Member* chain = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chain = idle_;
      idle_ = nullptr;
    }
    int released = 0;
    while (chain != nullptr) {
      Member* next = chain->next;
      chain->state.store(kStop, std::memory_order_release);
      chain->state.notify_all();
      chain->thread.join();
      delete chain;
      chain = next;
      ++released;
    }
    return released;
  }

 private:
  static Member* Start() {
    Member* m = new (std::nothrow) Member;
    if (m == nullptr) return nullptr;
    std::optional<std::thread> thread = TryStartThread([m] { MemberLoop(m); });
    if (!thread) {
      delete m;
      return nullptr;
    }
    // The pooled threads wait for teams until the program ends, or until the tests
    // let them go.
    m->thread = std::move(*thread);
    return m;
  }

  std::mutex mutex_;
  Member* idle_ = nullptr;
};

// Never destroyed: its threads may still wait in it while the program ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void NoteTeam(int count) {
  int widest = gWidest.load(std::memory_order_relaxed);
  while (count > widest && !gWidest.compare_exchange_weak(widest, count, std::memory_order_relaxed)) {
  }
}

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

int Cores() {
  static const int cores = MeasureCores();
  return cores;
}

void AssumeFreeCores(int cores) { gAssumedFree.store(std::max(0, cores), std::memory_order_relaxed); }

int FreeCoresFrom(int cores, double average, double own, int runnable, int ownRunnable) {
  // The calling thread is running too, and is no one else's work.
  const double byAverage = std::max(0.0, average - own - 1.0);
  const int byMoment = runnable > 0 ? std::max(0, runnable - ownRunnable) : 0;
  const int busy = std::max(static_cast<int>(byAverage + 0.5), byMoment);
  return std::max(1, cores - busy);
}

namespace {

// The one-minute load average and the threads runnable at this moment, from
// /proc/loadavg ("0.61 5.59 10.10 2/170 9043"); the count is 0 where that cannot be
// read, and the average then comes from getloadavg.
bool ReadLoad(double& average, int& runnable) {
  runnable = 0;
  char text[128];
  ssize_t got = -1;
  const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
  }
  if (got > 0) {
    const char* at = text;
    const char* end = text + got;
    const auto [afterAverage, error] = std::from_chars(at, end, average);
    if (error == std::errc()) {
      // Past the other two averages to the runnable count.
      at = afterAverage;
      for (int fields = 0; at < end && fields < 3; ++at) {
        if (*at == ' ') ++fields;
      }
      int count = 0;
      if (std::from_chars(at, end, count).ec == std::errc()) runnable = count;
      return true;
    }
  }
  double one[1] = {0.0};
  if (getloadavg(one, 1) != 1) return false;
  average = one[0];
  return true;
}

}  // namespace

int FreeCores() {
  const int assumed = gAssumedFree.load(std::memory_order_relaxed);
  if (assumed > 0) return assumed;
  const int cores = Cores();
  double average = 0.0;
  int runnable = 0;
  if (!ReadLoad(average, runnable)) return cores;
  double own = 0.0;
  {
    const std::lock_guard<std::mutex> lock(gOwnLoadMutex);
    own = gOwnLoad.At(SteadySeconds());
  }
  const int ownRunnable = 1 + gSpinningMembers.load(std::memory_order_relaxed);
  return FreeCoresFrom(cores, average, own, runnable, ownRunnable);
}

int TeamSize(int threads, TeamLoad load) {
  if (tInTeam) return 1;
  threads = std::min(threads, ThreadCap());
  // On a machine that others share, a team of every core waits at each join for
  // threads the system has put aside, and its spinning members keep the others from
  // running: unless the caller fixed its team, it takes only the cores the other work
  // leaves free.
  if (threads > 1 && load != TeamLoad::Fixed) threads = std::min(threads, FreeCores());
  return std::max(1, threads);
}

int ThreadsVariable() { return VariableSlot().load(std::memory_order_relaxed); }

void ReadThreadsVariable() {
  VariableSlot().store(ParseThreads(std::getenv("MATRIVO_THREADS")), std::memory_order_relaxed);
}

void SetThreadSetting(int threads) { gSetting.store(std::max(0, threads), std::memory_order_relaxed); }

int ThreadSetting() { return gSetting.load(std::memory_order_relaxed); }

int ThreadCap() {
  // The variable of the run wins over the stored setting.
  if (const int variable = ThreadsVariable(); variable > 0) return variable;
  if (const int setting = ThreadSetting(); setting > 0) return setting;
  return Cores();
}

int ThreadLimit() {
  const int limit = gLimit.load(std::memory_order_relaxed);
  return std::max(1, std::min(limit > 0 ? limit : Cores(), ThreadCap()));
}

void SetThreadLimit(int threads) { gLimit.store(std::max(0, threads), std::memory_order_relaxed); }

// The default threshold (TeamThreshold in Threads.h): below 10 million multiply-adds
// per thread a team costs more than it saves. On a quiet machine a few million would
// do; on one busy with other work a team waits for threads that others hold off their
// cores, and below this size that wait cost more than the team gained (bench_fast on
// a shared 15-core machine, docs/PERFORMANCE.md).
int ThreadsFor(double work, std::int64_t pieces, const TeamThreshold& threshold) {
  if (tInTeam) return 1;
  if (work <= 0.0 || work < threshold.teamWork) return 1;
  const int limit = threshold.limit > 0 ? std::min(threshold.limit, ThreadCap()) : ThreadLimit();
  std::int64_t t = std::min<std::int64_t>(limit, pieces);
  // No division by a zero threshold: the flags it raised would reach the task's watch.
  if (threshold.threadWork > 0.0) {
    const double byWork = work / threshold.threadWork;
    if (byWork < static_cast<double>(t)) t = static_cast<std::int64_t>(byWork);
  }
  return static_cast<int>(std::max<std::int64_t>(1, t));
}

namespace {

// Waits until the member is back at Idle.
void WaitForMember(const Member& m) {
  for (int s = m.state.load(std::memory_order_acquire); s != kIdle;
       s = m.state.load(std::memory_order_acquire)) {
    WaitWhile(m.state, s);
  }
}

// Whether every member must run the body (members that wait for one another), or
// those that have not come when the caller is done may be let go.
enum class Members { All, Whoever };

void RunTeamOf(int threads, TeamLoad load, Members members, void (*body)(void*, int, int),
               void* context) {
  // One inside a running team: teams are not nested.
  threads = TeamSize(threads, load);
  if (threads <= 1) {
    ProgressScope quiet(nullptr);
    body(context, 0, 1);
    return;
  }

  // The members are in hand before anything runs, so every part of the body knows
  // the team's real size from its start.
  int got = 0;
  Member* chain = ThePool().Take(threads - 1, got);
  Team team;
  team.body = body;
  team.context = context;
  team.count = 1 + got;
  std::fegetenv(&team.environment);
  NoteTeam(team.count);
  const double from = SteadySeconds();
  int t = team.count;
  for (Member* m = chain; m != nullptr; m = m->next) {
    m->team = &team;
    m->t = --t;
    m->state.store(kRun, std::memory_order_release);
    m->state.notify_one();
  }

  tInTeam = true;
  {
    // Nothing inside reports progress to the person (the reports would interleave),
    // and nothing thrown may leave the team: the first exception is carried out.
    ProgressScope quiet(nullptr);
    try {
      body(context, 0, team.count);
    } catch (...) {
      team.Fail(std::current_exception());
    }
  }
  tInTeam = false;
  int ran = 1;
  for (Member* m = chain; m != nullptr; m = m->next) {
    if (members == Members::Whoever) {
      // A member the system has not yet put on a core is not waited for.
      int expected = kRun;
      if (m->state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) continue;
    }
    WaitForMember(*m);
    ++ran;
  }
  ThePool().Give(chain);

  {
    const std::lock_guard<std::mutex> lock(gOwnLoadMutex);
    gOwnLoad.Ran(ran, from, SteadySeconds());
  }
  const int raised = team.raised.load(std::memory_order_relaxed);
  if (raised != 0) std::feraiseexcept(raised);
  if (team.failure) std::rethrow_exception(team.failure);
}

}  // namespace

void RunTeamRaw(int threads, TeamLoad load, void (*body)(void*, int, int), void* context) {
  RunTeamOf(threads, load, Members::All, body, context);
}

void RunTasksRaw(int threads, TeamLoad load, void (*body)(void*, int, int), void* context) {
  RunTeamOf(threads, load, Members::Whoever, body, context);
}

namespace {

struct SharedLoop {
  std::int64_t parts = 0;
  std::atomic<std::int64_t> next{0};
  void (*part)(void*, std::int64_t, int) = nullptr;
  void* context = nullptr;
};

void RunSharedParts(void* context, int t, int) {
  auto& loop = *static_cast<SharedLoop*>(context);
  try {
    for (std::int64_t p = loop.next.fetch_add(1); p < loop.parts; p = loop.next.fetch_add(1)) {
      loop.part(loop.context, p, t);
    }
  } catch (...) {
    // The others take no more parts; the team carries the exception out.
    loop.next.store(loop.parts);
    throw;
  }
}

}  // namespace

void RunPartsRaw(int threads, std::int64_t parts, TeamLoad load,
                 void (*part)(void* context, std::int64_t part, int t), void* context) {
  if (parts <= 0) return;
  SharedLoop loop;
  loop.parts = parts;
  loop.part = part;
  loop.context = context;
  threads = static_cast<int>(std::min<std::int64_t>(threads, parts));
  RunTasksRaw(threads, load, RunSharedParts, &loop);
}

std::optional<std::thread> TryStartThread(std::function<void()> run) {
  int left = gStartsBeforeFailure.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) return std::nullopt;
    if (gStartsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
  }
  try {
    return std::thread(std::move(run));
  } catch (const std::system_error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void FailThreadStartsAfter(int starts) {
  gStartsBeforeFailure.store(starts < 0 ? -1 : starts, std::memory_order_relaxed);
}

int ReleaseIdleThreads() { return ThePool().ReleaseIdle(); }

int TakeWidestTeam() { return gWidest.exchange(1, std::memory_order_relaxed); }

}  // namespace mxb
