#include "numeric/EigenKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "numeric/OrderedProduct.h"

namespace mxb::eigenkernels {

namespace {

std::atomic<bool> adaptTeams{true};
std::atomic<bool> teamsForAnySize{false};

// Teams that start for one piece of work (inverse iteration's batches of
// eigenvalues) start at this many multiply-adds, and each member should get
// kThreadWork of them. When the reduction's products took such a team each, at order
// 300 on a 15-core machine whose cores are half as wide as the vectors, teams from
// this size took the reduction from 0.77 s to 0.42 s (docs/PERFORMANCE.md).
constexpr double kTeamWork = 4.0e6;
constexpr double kThreadWork = 5.0e5;
// A team kept through a reduction step or a QR cycle costs a few microseconds to
// start and each piece a microsecond or two: a step of 500,000 multiply-adds (a
// reduction step of order 300 with about 38 columns left) pays for one, and every
// member should get 100,000 of them.
constexpr double kStepTeamWork = 5.0e5;
constexpr double kStepThreadWork = 1.0e5;

int ThreadsBy(double work, double teamWork, double threadWork) {
  const int limit = ThreadLimit();
  // A zero per-member bound: any work at all pays for a team when the tests ask for
  // teams of any size.
  const TeamThreshold threshold = teamsForAnySize.load(std::memory_order_relaxed)
                                      ? TeamThreshold{0.0, 0.0, limit}
                                      : TeamThreshold{teamWork, threadWork, limit};
  return mxb::ThreadsFor(work, std::numeric_limits<std::int64_t>::max(), threshold);
}

}  // namespace

int ThreadsFor(double work) { return ThreadsBy(work, kTeamWork, kThreadWork); }

int StepThreadsFor(double work) { return ThreadsBy(work, kStepTeamWork, kStepThreadWork); }

TeamLoad Load() {
  return adaptTeams.load(std::memory_order_relaxed) ? TeamLoad::Adapt : TeamLoad::Fixed;
}

void AdaptTeamsToLoad(bool on) { adaptTeams.store(on, std::memory_order_relaxed); }

void TeamsForAnySize(bool on) { teamsForAnySize.store(on, std::memory_order_relaxed); }

// --- The products -------------------------------------------------------------

namespace {

constexpr int MR = kStripRows;
constexpr int NR = kStripCols;

// The tile of c at row i, column j, mr by nr of it real, after kc more steps; a
// partial tile works on a copy padded with repeats of its last row and column.
void Tile(kernels::TileKernel kernel, double* c, std::ptrdiff_t ldc, std::int32_t i, std::int32_t mr,
          std::int32_t j, std::int32_t nr, int kc, const double* ap, const double* bp) {
  double* rows[MR];
  if (mr == MR && nr == NR) {
    for (int r = 0; r < MR; ++r) rows[r] = c + (i + r) * ldc + j;
    kernel(kc, ap, bp, rows);
    return;
  }
  alignas(32) double tile[MR][NR];
  for (int r = 0; r < MR; ++r) {
    const double* src = c + (i + std::min<std::int32_t>(r, mr - 1)) * ldc + j;
    for (int q = 0; q < NR; ++q) tile[r][q] = src[std::min<std::int32_t>(q, nr - 1)];
    rows[r] = tile[r];
  }
  kernel(kc, ap, bp, rows);
  for (std::int32_t r = 0; r < mr; ++r) {
    double* dst = c + (i + r) * ldc + j;
    for (std::int32_t q = 0; q < nr; ++q) dst[q] = tile[r][q];
  }
}

// Asks for the rows of the tile of c at (i, j) ahead of the kernel, which reads them
// before its first step.
void Prefetch(const double* c, std::ptrdiff_t ldc, std::int32_t i, std::int32_t mr, std::int32_t j, std::int32_t nr) {
  for (std::int32_t r = 0; r < mr; ++r) {
    const double* row = c + (i + r) * ldc + j;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + nr - 1), _MM_HINT_T0);
  }
}

void Clear(double* c, std::ptrdiff_t ldc, std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) {
  for (std::int32_t i = i0; i < i1; ++i) std::fill(c + i * ldc + j0, c + i * ldc + j1, 0.0);
}

}  // namespace

void ProductOfPackedRows(const double* packedA, std::int32_t depth, const double* b, std::ptrdiff_t ldb,
                         double* c, std::ptrdiff_t ldc, std::int32_t i0, std::int32_t i1, std::int32_t j0,
                         std::int32_t j1, double* scratch) {
  if (i0 >= i1 || j0 >= j1) return;
  Clear(c, ldc, i0, i1, j0, j1);
  if (depth <= 0) return;
  const kernels::TileKernel kernel = kernels::Kernels().tileAdd;
  const std::int32_t width = j1 - j0;
  const std::int32_t whole = width / NR * NR;
  for (std::int32_t pc = 0; pc < depth; pc += kDepthBlock) {
    const int kc = std::min<std::int32_t>(kDepthBlock, depth - pc);
    // b's block of kc rows, in strips of NR columns, read along its rows.
    for (std::int32_t l = 0; l < kc; ++l) {
      const double* row = b + (pc + l) * ldb + j0;
      double* dst = scratch + static_cast<std::ptrdiff_t>(l) * NR;
      for (std::int32_t s = 0; s < whole; s += NR) {
        for (int q = 0; q < NR; ++q) dst[q] = row[s + q];
        dst += static_cast<std::ptrdiff_t>(kc) * NR;
      }
      if (whole < width) {
        for (int q = 0; q < NR; ++q) dst[q] = row[std::min<std::int32_t>(whole + q, width - 1)];
      }
    }
    for (std::int32_t i = i0; i < i1; i += MR) {
      const double* ap = packedA + static_cast<std::ptrdiff_t>(i) * depth + static_cast<std::ptrdiff_t>(pc) * MR;
      for (std::int32_t s = 0; s < width; s += NR) {
        const double* bp = scratch + static_cast<std::ptrdiff_t>(s) * kc;
        // The next tile: along the strip of rows, or at the start of the next one.
        if (s + NR < width) {
          Prefetch(c, ldc, i, std::min<std::int32_t>(MR, i1 - i), j0 + s + NR, std::min<std::int32_t>(NR, width - s - NR));
        } else if (i + MR < i1) {
          Prefetch(c, ldc, i + MR, std::min<std::int32_t>(MR, i1 - i - MR), j0, std::min<std::int32_t>(NR, width));
        }
        Tile(kernel, c, ldc, i, std::min<std::int32_t>(MR, i1 - i), j0 + s, std::min<std::int32_t>(NR, width - s),
             kc, ap, bp);
      }
    }
  }
}

void ProductOfPackedColumns(const double* a, std::ptrdiff_t lda, const double* packedB, std::int32_t depth,
                            double* c, std::ptrdiff_t ldc, std::int32_t i0, std::int32_t i1, std::int32_t j0,
                            std::int32_t j1, double* scratch) {
  if (i0 >= i1 || j0 >= j1) return;
  Clear(c, ldc, i0, i1, j0, j1);
  if (depth <= 0) return;
  const kernels::TileKernel kernel = kernels::Kernels().tileAdd;
  const std::int32_t height = i1 - i0;
  for (std::int32_t pc = 0; pc < depth; pc += kDepthBlock) {
    const int kc = std::min<std::int32_t>(kDepthBlock, depth - pc);
    // a's block of kc columns, in strips of MR rows.
    double* dst = scratch;
    for (std::int32_t s = 0; s < height; s += MR) {
      const double* rows[MR];
      for (int r = 0; r < MR; ++r) rows[r] = a + (i0 + std::min<std::int32_t>(s + r, height - 1)) * lda + pc;
      for (std::int32_t l = 0; l < kc; ++l)
        for (int r = 0; r < MR; ++r) *dst++ = rows[r][l];
    }
    for (std::int32_t j = j0; j < j1; j += NR) {
      const double* bp = packedB + static_cast<std::ptrdiff_t>(j) * depth + static_cast<std::ptrdiff_t>(pc) * NR;
      for (std::int32_t s = 0; s < height; s += MR) {
        const double* ap = scratch + static_cast<std::ptrdiff_t>(s) * kc;
        // The next tile: down the strip of columns, or at the top of the next one.
        if (s + MR < height) {
          Prefetch(c, ldc, i0 + s + MR, std::min<std::int32_t>(MR, height - s - MR), j, std::min<std::int32_t>(NR, j1 - j));
        } else if (j + NR < j1) {
          Prefetch(c, ldc, i0, std::min<std::int32_t>(MR, height), j + NR, std::min<std::int32_t>(NR, j1 - j - NR));
        }
        Tile(kernel, c, ldc, i0 + s, std::min<std::int32_t>(MR, height - s), j, std::min<std::int32_t>(NR, j1 - j),
             kc, ap, bp);
      }
    }
  }
}

// --- The team of steps -----------------------------------------------------------

namespace {

// The ticket: the piece (24 bits), its parts (20 bits) and the next part to take (20
// bits). Each thread takes at most one ticket past the last part of a piece, so the
// count never reaches the parts' bits.
constexpr int kPartsShift = 20;
constexpr int kPieceShift = 40;
constexpr std::uint64_t kField = (std::uint64_t{1} << kPartsShift) - 1;
constexpr std::uint64_t kPieces = (std::uint64_t{1} << 24) - 1;

// A member waiting for the next piece spins this long, then gives its core away in
// turns for a while, and only then sleeps: the pieces of a step follow one another
// within microseconds, while a core shared with other work must not be held.
constexpr int kSpins = 4000;
constexpr int kYields = 4000;

void Relax() { _mm_pause(); }

}  // namespace

bool Phases::TakePart(int t, std::uint64_t& seen) {
  const std::uint64_t ticket = ticket_.fetch_add(1, std::memory_order_acq_rel);
  seen = ticket >> kPartsShift;
  const auto parts = static_cast<std::int32_t>((ticket >> kPartsShift) & kField);
  const auto p = static_cast<std::int32_t>(ticket & kField);
  if (p >= parts) return false;
  // The piece cannot end before this part is done, so its part and context stay.
  part_(context_, p, t);
  done_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void Phases::RunRaw(std::int32_t parts, void (*part)(void*, std::int32_t, int), void* context) {
  if (parts <= 0) return;
  if (members_ <= 1 || parts == 1) {
    for (std::int32_t p = 0; p < parts; ++p) part(context, p, 0);
    return;
  }
  part_ = part;
  context_ = context;
  done_.store(0, std::memory_order_relaxed);
  piece_ = (piece_ + 1) & kPieces;
  ticket_.store((piece_ << kPieceShift) | (static_cast<std::uint64_t>(parts) << kPartsShift));
  epoch_.fetch_add(1);
  if (sleepers_.load() > 0) epoch_.notify_all();
  std::uint64_t seen = 0;
  while (TakePart(0, seen)) {
  }
  for (int spins = 0; done_.load(std::memory_order_acquire) < parts; ++spins) {
    if (spins < kSpins) {
      Relax();
    } else {
      std::this_thread::yield();
    }
  }
}

void Phases::Serve(int t) {
  // A member that comes late takes a part of the piece in hand at once.
  std::uint64_t seen = ~std::uint64_t{0};
  for (;;) {
    for (int spins = 0;; ++spins) {
      if (stop_.load(std::memory_order_acquire)) return;
      if ((ticket_.load(std::memory_order_acquire) >> kPartsShift) != seen) break;
      if (spins < kSpins) {
        Relax();
      } else if (spins < kSpins + kYields) {
        std::this_thread::yield();
      } else {
        const std::uint32_t epoch = epoch_.load();
        sleepers_.fetch_add(1);
        if (!stop_.load() && (ticket_.load() >> kPartsShift) == seen) epoch_.wait(epoch);
        sleepers_.fetch_sub(1);
        spins = 0;
      }
    }
    while (TakePart(t, seen)) {
    }
  }
}

void Phases::Stop() {
  stop_.store(true);
  epoch_.fetch_add(1);
  epoch_.notify_all();
}

namespace {

// The cores free for a team, read again only when the last reading is older than
// kFreshFor: a reduction starts a team for every step, some hundred microseconds
// apart at order 300, and a reading costs about ten.
constexpr std::int64_t kFreshFor = 2'000'000;  // nanoseconds

int FreeCoresLately() {
  static std::atomic<std::int64_t> readAt{std::numeric_limits<std::int64_t>::min() / 2};
  static std::atomic<int> free{1};
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  if (now - readAt.load(std::memory_order_relaxed) > kFreshFor) {
    free.store(FreeCores(), std::memory_order_relaxed);
    readAt.store(now, std::memory_order_relaxed);
  }
  return free.load(std::memory_order_relaxed);
}

}  // namespace

void RunPhasesRaw(int threads, TeamLoad load, void (*body)(void*, Phases&), void* context) {
  Phases phases;
  if (threads > 1 && load != TeamLoad::Fixed) {
    threads = std::min(threads, FreeCoresLately());
    load = TeamLoad::Fixed;
  }
  if (threads <= 1) {
    body(context, phases);
    return;
  }
  // A member that has not started when the calling thread is done is let go: the
  // calling thread takes every part no one else takes.
  RunTasks(
      threads,
      [&phases, body, context](int t, int count) {
        if (t != 0) return phases.Serve(t);
        phases.members_ = count;
        struct Stopper {
          Phases& phases;
          ~Stopper() { phases.Stop(); }
        } stopper{phases};
        body(context, phases);
      },
      load);
}

}  // namespace mxb::eigenkernels
