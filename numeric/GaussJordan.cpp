#include "numeric/GaussJordan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include <immintrin.h>

#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// Steps per panel: the depth of the ordered updates. Deeper panels make the updates
// faster and the step-by-step parts (n^2 times the depth) longer.
constexpr std::int32_t kPanel = 96;
// Within a panel, the step-by-step part works on strips this wide.
constexpr std::int32_t kStrip = 16;
// Columns per slice when a team shares out the columns of a panel's updates.
constexpr std::int32_t kSlice = 64;
// The pivot rows' triangles of at most this many steps go row by row.
constexpr std::int32_t kTriangleLeaf = 8;
// A team shares out a panel's rows when every thread gets at least this many.
constexpr std::int32_t kPanelRowsPerThread = 125;
// From this order on the panels are worth a team at all: at order 500 the waits of
// the steps and the team's start still cost more than the shared steps saved, at
// order 1000 the team took a third off the all-core time (docs/PERFORMANCE.md).
constexpr std::int32_t kPanelTeamOrder = 640;
// A panel's team meets at every step, so one thread that waits for a core holds up
// all: on a busy machine 15 threads took several times as long as 4 or 8, which did
// about as well as each other (docs/PERFORMANCE.md). And the panel's threads are
// at most half the team: the others meanwhile give the last panel's steps to the
// columns outside both panels, and with the whole team on the panel nothing overlaps
// (on 8 cores, 4 panel threads took 14 ms against 21 for 8).
constexpr int kPanelThreads = 8;
// The panel's team also gives the last panel's steps to the other columns, where it
// has no start to pay for: there a member pays for itself with fewer multiply-adds
// than a team of its own needs.
constexpr double kTeamRestWork = 4e6;

// The team of a panel meets once per elimination step, some thousand times per
// inverse: an OpenMP barrier, which sleeps at once when told to wait passively, costs
// more than a step's arithmetic. A waiting thread spins a little, then gives its core
// away in turns for a while (two of the team may share one core until the system
// moves one, and a thread that only spins would hold the other off for a whole time
// slice), and only then sleeps until the last one arrives. When one thread fails (out
// of memory) the others are let go.
class StepBarrier {
 public:
  struct Abandoned {};

  void Join(int count) { count_.store(count, std::memory_order_relaxed); }

  void Wait() {
    if (abandoned_.load(std::memory_order_acquire)) throw Abandoned{};
    const unsigned generation = generation_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_.load(std::memory_order_relaxed)) {
      arrived_.store(0, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
      generation_.notify_all();
      return;
    }
    for (int spins = 0; generation_.load(std::memory_order_acquire) == generation; ++spins) {
      if (spins < kSpins) {
        _mm_pause();
      } else if (spins < kSpins + kYields) {
        std::this_thread::yield();
      } else {
        generation_.wait(generation, std::memory_order_acquire);
      }
    }
    if (abandoned_.load(std::memory_order_acquire)) throw Abandoned{};
  }

  void Abandon() {
    abandoned_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
  }

 private:
  static constexpr int kSpins = 200;
  static constexpr int kYields = 2000;
  std::atomic<int> count_{0};
  alignas(64) std::atomic<int> arrived_{0};
  alignas(64) std::atomic<unsigned> generation_{0};
  std::atomic<bool> abandoned_{false};
};

// One thread's best pivot candidate so far: its magnitude and where it stands (the
// row, or with exchanges the position). With exchanges, the thread that owns the row
// now in the step's own position also tells whether that row's entry is a NaN: once
// the step's pivot is chosen that thread overwrites the entry, so no other thread may
// read it then.
struct Candidate {
  double g = -1.0;
  std::int32_t at = -1;
  bool nanInPlace = false;
};

// The strip width that the vector step below handles: four vectors of four.
constexpr std::int32_t kStripFull = kStrip;
static_assert(kStripFull == 16);

// The lanes of the strip that take the multiplier: all but the step's own column.
struct StripMask {
  alignas(32) std::uint64_t bits[kStripFull];
  explicit StripMask(std::int32_t lane) {
    for (std::int32_t j = 0; j < kStripFull; ++j) bits[j] = j == lane ? 0 : ~std::uint64_t{0};
  }
};

template <class Update>
inline Candidate EliminateStripRows(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1,
                                    std::int32_t p, std::int32_t a, std::int32_t lane, double d, double* f,
                                    std::ptrdiff_t ldf, const char* used, bool search, Update update) {
  Candidate best{0.0, -1};
  for (std::int32_t i = r0; i < r1; ++i) {
    if (i == p) continue;
    double* x = w + static_cast<std::ptrdiff_t>(i) * ldw + a;
    const double fi = x[lane] / d;
    f[static_cast<std::ptrdiff_t>(i) * ldf] = fi;
    update(x, fi);
    x[lane] = -fi;
    if (search && used[i] == 0) {
      const double g = std::fabs(x[lane + 1]);
      if (g > best.g) {
        best.g = g;
        best.at = i;
      }
    }
  }
  return best;
}

__attribute__((target("avx2"))) Candidate EliminateStripAvx2(double* w, std::ptrdiff_t ldw, std::int32_t r0,
                                                             std::int32_t r1, std::int32_t p, std::int32_t a,
                                                             std::int32_t lane, const double* y, double d,
                                                             double* f, std::ptrdiff_t ldf, const char* used,
                                                             bool search) {
  const StripMask mask(lane);
  const __m256d y0 = _mm256_loadu_pd(y), y1 = _mm256_loadu_pd(y + 4), y2 = _mm256_loadu_pd(y + 8),
                y3 = _mm256_loadu_pd(y + 12);
  const auto* mb = reinterpret_cast<const double*>(mask.bits);
  const __m256d m0 = _mm256_load_pd(mb), m1 = _mm256_load_pd(mb + 4), m2 = _mm256_load_pd(mb + 8),
                m3 = _mm256_load_pd(mb + 12);
  return EliminateStripRows(w, ldw, r0, r1, p, a, lane, d, f, ldf, used, search,
                            [&](double* x, double fi) __attribute__((target("avx2"))) {
                              const __m256d fb = _mm256_set1_pd(fi);
                              _mm256_storeu_pd(x, _mm256_sub_pd(_mm256_loadu_pd(x),
                                                                _mm256_mul_pd(_mm256_and_pd(fb, m0), y0)));
                              _mm256_storeu_pd(x + 4, _mm256_sub_pd(_mm256_loadu_pd(x + 4),
                                                                    _mm256_mul_pd(_mm256_and_pd(fb, m1), y1)));
                              _mm256_storeu_pd(x + 8, _mm256_sub_pd(_mm256_loadu_pd(x + 8),
                                                                    _mm256_mul_pd(_mm256_and_pd(fb, m2), y2)));
                              _mm256_storeu_pd(x + 12, _mm256_sub_pd(_mm256_loadu_pd(x + 12),
                                                                     _mm256_mul_pd(_mm256_and_pd(fb, m3), y3)));
                            });
}

Candidate EliminateStripSse2(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                             std::int32_t a, std::int32_t lane, const double* y, double d, double* f,
                             std::ptrdiff_t ldf, const char* used, bool search) {
  const StripMask mask(lane);
  const auto* mb = reinterpret_cast<const double*>(mask.bits);
  __m128d yv[kStripFull / 2], mv[kStripFull / 2];
  for (std::int32_t q = 0; q < kStripFull / 2; ++q) {
    yv[q] = _mm_loadu_pd(y + 2 * q);
    mv[q] = _mm_load_pd(mb + 2 * q);
  }
  return EliminateStripRows(w, ldw, r0, r1, p, a, lane, d, f, ldf, used, search, [&](double* x, double fi) {
    const __m128d fb = _mm_set1_pd(fi);
    for (std::int32_t q = 0; q < kStripFull / 2; ++q)
      _mm_storeu_pd(x + 2 * q, _mm_sub_pd(_mm_loadu_pd(x + 2 * q), _mm_mul_pd(_mm_and_pd(fb, mv[q]), yv[q])));
  });
}

// One elimination step on a strip of kStripFull columns starting at column a, for the
// rows [r0, r1) but the pivot row p: lane is the step's column within the strip, y the
// pivot row's strip with that lane set to zero. The lane's entry takes 0 * 0 in the
// same pass as the others take their products (no fault, no change, and overwritten
// by the multiplier's negative), so the strip goes through in whole vectors. When
// `search` is set, the rows not yet pivot rows are searched, as they come, for the
// next column's first strictly largest magnitude.
Candidate EliminateStrip(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                         std::int32_t a, std::int32_t lane, const double* y, double d, double* f,
                         std::ptrdiff_t ldf, const char* used, bool search) {
  // The product kernel's choice, which the tests can turn to the portable one.
  return (WideKernel() ? EliminateStripAvx2 : EliminateStripSse2)(w, ldw, r0, r1, p, a, lane, y, d, f, ldf, used,
                                                          search);
}

// What a panel's steps leave for the columns that take them later: every row's
// multiplier of each step and the pivots, and for an update the pivot rows'
// multipliers among themselves (G) and the list of the other rows.
struct PanelSteps {
  PanelSteps(std::int32_t n, std::int32_t panelWidth)
      : width(panelWidth),
        f(new double[static_cast<std::size_t>(n) * static_cast<std::size_t>(panelWidth)]),
        d(static_cast<std::size_t>(panelWidth)),
        g(static_cast<std::size_t>(panelWidth) * static_cast<std::size_t>(panelWidth)) {
    others.reserve(static_cast<std::size_t>(n));
  }

  double& F(std::int32_t i, std::int32_t s) {
    return f[static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(s)];
  }

  std::int32_t start = 0;  // the panel's first step
  std::int32_t width;      // the steps a panel has room for
  std::unique_ptr<double[]> f;  // f[i * width + s]: row i's multiplier of step start + s
  std::vector<double> d;        // the pivot of each step
  std::vector<double> g;        // G of the steps an update takes, steps by steps
  std::vector<std::int32_t> pivots;  // their pivot rows
  std::vector<std::int32_t> others;  // the rows that are not
};

class Eliminator {
 public:
  Eliminator(double* w, std::int32_t n, PivotRows rows) : w_(w), n_(n), rows_(rows) {
    r_.pivotRow.assign(static_cast<std::size_t>(n), -1);
    used_.assign(static_cast<std::size_t>(n), 0);
    pivotStep_.assign(static_cast<std::size_t>(n), -1);
    if (rows_ == PivotRows::Exchanged) {
      r_.rowAt.resize(static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) r_.rowAt[static_cast<std::size_t>(i)] = i;
    }
    const std::int32_t width = std::min(kPanel, n);
    // Work space that every step writes before it reads: no need to clear it.
    v_.reset(new double[static_cast<std::size_t>(n) * static_cast<std::size_t>(width)]);
    panels_.emplace_back(n, width);
    // With the panels' steps shared out, the next panel's steps go on while the
    // other columns take the last panel's: each needs its own record.
    if (PanelThreads() > 1) panels_.emplace_back(n, width);
  }

  GaussJordanOutcome Run() {
    PanelSteps* last = nullptr;  // the panel whose steps the other columns still take
    for (std::int32_t k0 = 0; k0 < n_; k0 += kPanel) {
      const std::int32_t k1 = std::min(n_, k0 + kPanel);
      PanelSteps& ps = panels_[static_cast<std::size_t>(k0 / kPanel) % panels_.size()];
      ps.start = k0;
      const std::int32_t done = panels_.size() > 1 ? PanelOnTeam(ps, last, k0, k1) : PanelAlone(ps, k0, k1);
      if (k0 + done < k1) {
        // The other columns take the panel's steps, also when it stopped short: the
        // plain loop had done those steps on every column.
        if (panels_.size() > 1) Rest(ps, k0, k0 + done, Ranges{{{0, k0}, {k1, n_}}});
        r_.failedStep = k0 + done;
        return std::move(r_);
      }
      last = &ps;
    }
    if (panels_.size() > 1) Rest(*last, last->start, n_, Ranges{{{0, last->start}, {n_, n_}}});
    r_.complete = true;
    return std::move(r_);
  }

 private:
  double* row(std::int32_t i) { return w_ + static_cast<std::ptrdiff_t>(i) * n_; }

  std::int32_t FindPivot(std::int32_t k) {
    if (rows_ == PivotRows::Tracked) {
      double g = 0.0;
      std::int32_t p = -1;
      for (std::int32_t i = 0; i < n_; ++i) {
        if (used_[static_cast<std::size_t>(i)] != 0) continue;
        if (std::fabs(row(i)[k]) > g) {
          g = std::fabs(row(i)[k]);
          p = i;
        }
      }
      return g == 0.0 ? -1 : p;
    }
    auto& at = r_.rowAt;
    std::int32_t p = k;
    double g = std::fabs(row(at[static_cast<std::size_t>(k)])[k]);
    for (std::int32_t i = k + 1; i < n_; ++i) {
      if (std::fabs(row(at[static_cast<std::size_t>(i)])[k]) > g) {
        g = std::fabs(row(at[static_cast<std::size_t>(i)])[k]);
        p = i;
      }
    }
    if (g == 0.0) return -1;
    if (p != k) {
      std::swap(at[static_cast<std::size_t>(k)], at[static_cast<std::size_t>(p)]);
      ++r_.exchanges;
    }
    return at[static_cast<std::size_t>(k)];
  }

  // Steps [k0, k1) on the panel's own columns, a narrower panel at a time; returns
  // the steps done.
  std::int32_t Panel(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
    for (std::int32_t a = k0; a < k1; a += kStrip) {
      const std::int32_t b = std::min(k1, a + kStrip);
      const std::int32_t done = Strip(ps, a, b);
      Rest(ps, a, a + done, Ranges{{{k0, a}, {b, k1}}});
      if (a + done < b) return a + done - k0;
    }
    return k1 - k0;
  }

  // Steps [k0, k1) on columns [k0, k1) only, one after another.
  std::int32_t Strip(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
    const bool full = k1 - k0 == kStripFull;
    Candidate next;  // the next step's pivot when the step before found it
    bool found = false;
    for (std::int32_t k = k0; k < k1; ++k) {
      const std::int32_t p = found ? next.at : FindPivot(k);
      if (p < 0) return k - k0;
      const std::int32_t s = k - ps.start;
      r_.pivotRow[static_cast<std::size_t>(k)] = p;
      used_[static_cast<std::size_t>(p)] = 1;
      pivotStep_[static_cast<std::size_t>(p)] = k;
      const double* pr = row(p);
      const double d = pr[k];
      ps.d[static_cast<std::size_t>(s)] = d;
      if (rows_ == PivotRows::Exchanged) r_.pivotProduct = r_.pivotProduct * d;
      if (full) {
        const bool search = rows_ == PivotRows::Tracked && k + 1 < k1;
        next = EliminateStrip(w_, n_, 0, n_, p, k0, k - k0, PivotStrip(pr, k0, k), d, &ps.F(0, s), ps.width,
                              used_.data(), search);
        found = search;
      } else {
        EliminateNarrowStrip(ps, 0, n_, p, k0, k1, k);
      }
      double* pw = row(p);
      DivideInto(pw + k0, pw + k0, d, k1 - k0);
      pw[k] = 1.0 / d;
      ReportProgress(k + 1, n_);
    }
    return k1 - k0;
  }

  // Step k on the strip of columns [a, b), narrower than the vector step takes, for
  // the rows [r0, r1) but the pivot row p, row by row.
  void EliminateNarrowStrip(PanelSteps& ps, std::int32_t r0, std::int32_t r1, std::int32_t p, std::int32_t a,
                            std::int32_t b, std::int32_t k) {
    const double* pr = row(p);
    const double d = pr[k];
    const std::int32_t s = k - ps.start;
    for (std::int32_t i = r0; i < r1; ++i) {
      if (i == p) continue;
      double* ri = row(i);
      const double f = ri[k] / d;
      ps.F(i, s) = f;
      SubtractMultiple(ri + a, pr + a, f, k - a);
      SubtractMultiple(ri + k + 1, pr + k + 1, f, b - k - 1);
      ri[k] = -f;
    }
  }

  // The first row of thread t's block when a team of `count` shares out the rows.
  std::int32_t BlockStart(int t, int count) const {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(n_) * t / count);
  }

  // The pivot row's strip of kStripFull columns from a, with column k's entry zero.
  static const double* PivotStrip(const double* pr, std::int32_t a, std::int32_t k) {
    thread_local std::array<double, kStripFull> y;
    for (std::int32_t j = 0; j < kStripFull; ++j) y[static_cast<std::size_t>(j)] = pr[a + j];
    y[static_cast<std::size_t>(k - a)] = 0.0;
    return y.data();
  }

  // Columns [lo, hi) of two ranges (either may be empty).
  struct Ranges {
    std::int32_t range[2][2];
  };

  // The columns in `cols` take steps [kFirst, kEnd), which have been taken on their
  // own columns. Each column's operations involve that column alone, so the columns
  // are shared out over a team in slices, each slice going through every part below.
  void Rest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd, Ranges cols) {
    const std::int32_t steps = kEnd - kFirst;
    if (steps <= 0) return;
    const std::int32_t base = kFirst - ps.start;
    PrepareRest(ps, kFirst, kEnd);
    const int threads = RestThreads(cols, steps);
    if (threads <= 1) {
      Columns(ps, cols, steps, base);
      return;
    }
    const std::vector<std::array<std::int32_t, 2>> slices = Slices(cols, threads);
    std::atomic<std::size_t> next{0};
    RunTeam(threads, [&](int, int) { RestSlices(ps, slices, next, steps, base); });
  }

  // What every slice of Rest reads: G and the list of the other rows.
  void PrepareRest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd) {
    BuildG(ps, kFirst, kEnd);
    ps.others.clear();
    for (std::int32_t i = 0; i < n_; ++i)
      if (!IsPivot(ps, i)) ps.others.push_back(i);
  }

  static std::int32_t Width(const Ranges& cols) {
    std::int32_t width = 0;
    for (const auto& r : cols.range) width += std::max(0, r[1] - r[0]);
    return width;
  }

  int RestThreads(const Ranges& cols, std::int32_t steps, double threadWork = TeamThreshold{}.threadWork) const {
    const std::int32_t width = Width(cols);
    const double work = static_cast<double>(width) * steps * (static_cast<double>(n_) + steps);
    return ThreadsFor(work, (width + kSlice - 1) / kSlice, TeamThreshold{0.0, threadWork, 0});
  }

  // Slices of whole tiles, `perThread` per thread at about the same width, taken as
  // the threads come free.
  static std::vector<std::array<std::int32_t, 2>> Slices(const Ranges& cols, int threads, int perThread = 3,
                                                         std::int32_t least = kSlice) {
    const std::int32_t width = Width(cols);
    const std::int32_t pieces = perThread * threads;
    const std::int32_t slice = std::max<std::int32_t>(least, (width + pieces - 1) / pieces + 7) / 8 * 8;
    std::vector<std::array<std::int32_t, 2>> slices;
    for (const auto& r : cols.range)
      for (std::int32_t j = r[0]; j < r[1]; j += slice) slices.push_back({j, std::min(r[1], j + slice)});
    return slices;
  }

  void RestSlices(PanelSteps& ps, const std::vector<std::array<std::int32_t, 2>>& slices, std::atomic<std::size_t>& next,
                  std::int32_t steps, std::int32_t base) {
    for (std::size_t q = next.fetch_add(1); q < slices.size(); q = next.fetch_add(1))
      Columns(ps, Ranges{{{slices[q][0], slices[q][1]}, {0, 0}}}, steps, base);
  }

  // The last panel's steps on the columns outside both panels, shared out as tasks:
  // first the pivot rows of each column slice (they make V there), then blocks of
  // the other rows by slices, each block waiting for its slice's pivot rows. A
  // block packs its multipliers and its slice of V itself, so a grid of blocks packs
  // each far fewer times than slices of all the rows would.
  class OutsideTasks {
   public:
    OutsideTasks(std::vector<std::array<std::int32_t, 2>> slices, std::int32_t rowGroups)
        : slices_(std::move(slices)),
          rowGroups_(rowGroups),
          through_(new std::atomic<int>[slices_.size()]) {
      for (std::size_t q = 0; q < slices_.size(); ++q) through_[q].store(0, std::memory_order_relaxed);
    }

    void Run(Eliminator& e, PanelSteps& last, std::int32_t steps) {
      const std::size_t count = slices_.size();
      const std::size_t total = count + count * static_cast<std::size_t>(rowGroups_);
      for (std::size_t task = next_.fetch_add(1); task < total; task = next_.fetch_add(1)) {
        if (task < count) {
          e.PivotRowColumns(last, Cols(task), steps, 0);
          through_[task].store(1, std::memory_order_release);
          through_[task].notify_all();
          continue;
        }
        const std::size_t q = (task - count) / static_cast<std::size_t>(rowGroups_);
        const auto g = static_cast<std::int64_t>((task - count) % static_cast<std::size_t>(rowGroups_));
        // The slice's pivot rows were taken before any block, and are under way.
        for (int seen = through_[q].load(std::memory_order_acquire); seen <= 0;
             seen = through_[q].load(std::memory_order_acquire)) {
          if (seen < 0) throw StepBarrier::Abandoned{};
          through_[q].wait(seen, std::memory_order_acquire);
        }
        const auto m = static_cast<std::int64_t>(last.others.size());
        const auto r0 = static_cast<std::int32_t>(m * g / rowGroups_);
        const auto r1 = static_cast<std::int32_t>(m * (g + 1) / rowGroups_);
        e.OtherRowColumns(last, Cols(q), steps, 0, r1 - r0, last.others.data() + r0);
      }
    }

    // A thread failed: the blocks still waiting are let go.
    void Abandon() {
      for (std::size_t q = 0; q < slices_.size(); ++q) {
        through_[q].store(-1, std::memory_order_release);
        through_[q].notify_all();
      }
    }

   private:
    Ranges Cols(std::size_t q) const { return Ranges{{{slices_[q][0], slices_[q][1]}, {0, 0}}}; }

    std::vector<std::array<std::int32_t, 2>> slices_;
    std::int32_t rowGroups_;
    std::unique_ptr<std::atomic<int>[]> through_;
    std::atomic<std::size_t> next_{0};
  };

  // The pivot row of step s meets steps before s as an ordinary row, then is the
  // pivot row (V keeps it as the other rows meet it) and is divided by its pivot,
  // then meets the later steps as an ordinary row again; every other row takes all
  // these steps at once, in step order.
  void Columns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base) {
    PivotRowColumns(ps, cols, steps, base);
    OtherRowColumns(ps, cols, steps, base, static_cast<std::int32_t>(ps.others.size()), ps.others.data());
  }

  void PivotRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base) {
    for (std::int32_t s = 0; s < steps; ++s) {
      const double* pr = row(ps.pivots[static_cast<std::size_t>(s)]);
      double* vs = V(s);
      for (const auto& r : cols.range)
        for (std::int32_t j = r[0]; j < r[1]; ++j) vs[j] = pr[j];
    }
    Lower(ps, cols, 0, steps, steps);
    for (std::int32_t s = 0; s < steps; ++s) {
      double* pr = row(ps.pivots[static_cast<std::size_t>(s)]);
      const double* vs = V(s);
      const double d = ps.d[static_cast<std::size_t>(base + s)];
      for (const auto& r : cols.range) DivideInto(pr + r[0], vs + r[0], d, r[1] - r[0]);
    }
    Upper(ps, cols, 0, steps, steps);
  }

  // Rows `rows[0..m)` take the steps at once from V, their multipliers read from F.
  void OtherRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base, std::int32_t m,
                       const std::int32_t* rows) {
    if (m == 0) return;
    for (const auto& r : cols.range) {
      if (r[1] <= r[0]) continue;
      OrderedUpdateSerial(Accumulate::Subtract, {m, r[1] - r[0], steps}, ps.f.get() + base, ps.width,
                          v_.get() + r[0], n_, w_ + r[0], n_, rows, rows);
    }
  }

  void BuildG(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd) {
    const std::int32_t steps = kEnd - kFirst;
    const std::int32_t base = kFirst - ps.start;
    ps.pivots.assign(r_.pivotRow.begin() + kFirst, r_.pivotRow.begin() + kEnd);
    // G(s, t): the multiplier that the pivot row of step s met at step t.
    for (std::int32_t s = 0; s < steps; ++s)
      for (std::int32_t t = 0; t < steps; ++t)
        ps.g[static_cast<std::size_t>(s * steps + t)] =
            s == t ? 0.0 : ps.F(ps.pivots[static_cast<std::size_t>(s)], base + t);
  }

  // ---- a panel's steps with its rows shared out over a team

  int PanelThreads() const {
    if (n_ < kPanelTeamOrder) return 1;
    // The panels gate the whole elimination: a team pays for them where it pays for
    // the n^3 multiply-adds at all.
    const double n = static_cast<double>(n_);
    return std::min(kPanelThreads, ThreadsFor(n * n * n, n_ / kPanelRowsPerThread));
  }

  // Steps [k0, k1) on the panel's own columns, then on all others.
  std::int32_t PanelAlone(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
    const std::int32_t done = Panel(ps, k0, k1);
    Rest(ps, k0, k0 + done, Ranges{{{0, k0}, {k1, n_}}});
    return done;
  }

  // Steps [k0, k1) on the panel's own columns, as Panel does, with the rows shared
  // out in contiguous blocks: for each step the threads pick the same pivot from
  // their blocks' best candidates, then each eliminates its own rows. The same team
  // first brings the panel's columns up to date with the last panel's steps, and
  // while some of it takes this panel's steps the others give the last panel's
  // steps to the columns outside both, which this panel does not touch; the panel's
  // threads join them when done. So the next team, or the caller once the panels
  // are done, gives this panel's steps to the columns outside it. Progress is
  // reported once the team is done.
  std::int32_t PanelOnTeam(PanelSteps& ps, PanelSteps* last, std::int32_t k0, std::int32_t k1) {
    // When the machine's load leaves no core but this one, the panel goes as on one
    // thread: the last panel's steps reach all the other columns at once, then this
    // panel's steps its own. Cut up for a team that is not there, the same work took
    // a fifth to a half longer. Either way this panel's steps are left for the other
    // columns.
    if (FreeCores() <= 1) {
      if (last != nullptr) Rest(*last, last->start, k0, Ranges{{{0, last->start}, {k0, n_}}});
      return Panel(ps, k0, k1);
    }
    const int threads = PanelThreads();
    const auto slotsPerStep = static_cast<std::size_t>(threads);
    std::vector<Candidate> slots(2 * slotsPerStep);
    teamOthers_.resize(static_cast<std::size_t>(n_));
    if (rows_ == PivotRows::Exchanged) {
      // Each thread keeps its own record of the positions, all taking the same
      // exchanges, so that none reads another's while it changes.
      teamRowAt_.assign(slotsPerStep, r_.rowAt);
      teamPosOf_.assign(slotsPerStep, std::vector<std::int32_t>(static_cast<std::size_t>(n_)));
      for (auto& pos : teamPosOf_)
        for (std::int32_t i = 0; i < n_; ++i) pos[static_cast<std::size_t>(r_.rowAt[static_cast<std::size_t>(i)])] = i;
    }
    // The last panel's steps: first on this panel's columns, then on those outside
    // both panels.
    std::int32_t lastSteps = 0;
    Ranges outside{{{0, 0}, {0, 0}}};
    if (last != nullptr) {
      lastSteps = k0 - last->start;
      PrepareRest(*last, last->start, k0);
      outside = Ranges{{{0, last->start}, {k1, n_}}};
    }
    std::int32_t done = k1 - k0;
    const int teamSize = std::max(threads, RestThreads(outside, lastSteps, kTeamRestWork));
    StepBarrier barrier;  // the panel's threads, at every step
    // About three blocks a thread, as many row groups as column slices of whole
    // tiles; the threads beyond the panel's start on them at once.
    const int side = std::max(1, static_cast<int>(std::lround(std::sqrt(3.0 * teamSize))));
    OutsideTasks outsideTasks(
        lastSteps > 0 ? Slices(outside, side, 1, 8) : std::vector<std::array<std::int32_t, 2>>{}, side);
    // Every thread must reach every step, so the team takes only the cores that the
    // machine's load leaves free.
    RunTeam(
        teamSize,
        [&](int t, int count) {
          const int panelCount = std::min(threads, std::max(1, (count + 1) / 2));
          barrier.Join(panelCount);
          try {
            if (t < panelCount) {
              if (last != nullptr) CatchUpOnTeam(*last, t, panelCount, k0, k1, barrier);
              const std::int32_t stop = TeamPanel(ps, t, panelCount, k0, k1, barrier, slots.data(), slotsPerStep);
              if (t == 0) done = stop;
            }
            if (last != nullptr) outsideTasks.Run(*this, *last, lastSteps);
          } catch (const StepBarrier::Abandoned&) {
            // Another thread failed; its exception is carried out of the team.
          } catch (...) {
            barrier.Abandon();
            outsideTasks.Abandon();
            throw;
          }
        },
        TeamLoad::Adapt);
    if (rows_ == PivotRows::Exchanged) r_.rowAt = teamRowAt_[0];
    ReportProgress(k0 + done, n_);
    return done;
  }

  // Thread t's part in bringing the panel's columns [k0, k1) up to date with the
  // last panel's steps, which end at k0: a slice of the columns for the pivot rows
  // of those steps, then, once every slice is done, the thread's own block of the
  // other rows, the block it takes through the panel's steps next.
  void CatchUpOnTeam(PanelSteps& last, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier) {
    const std::int32_t steps = k0 - last.start;
    const std::int32_t width = k1 - k0;
    const std::int32_t c0 = k0 + width * t / count;
    const std::int32_t c1 = k0 + width * (t + 1) / count;
    PivotRowColumns(last, Ranges{{{c0, c1}, {0, 0}}}, steps, 0);
    barrier.Wait();
    const std::int32_t r0 = BlockStart(t, count);
    const std::int32_t r1 = BlockStart(t + 1, count);
    std::int32_t* others = teamOthers_.data() + r0;
    std::int32_t m = 0;
    for (std::int32_t i = r0; i < r1; ++i) {
      const std::int32_t at = pivotStep_[static_cast<std::size_t>(i)];
      if (at < last.start || at >= k0) others[m++] = i;
    }
    OtherRowColumns(last, Ranges{{{k0, k1}, {0, 0}}}, steps, 0, m, others);
  }

  Candidate Search(std::int32_t k, std::int32_t r0, std::int32_t r1, int t) {
    Candidate c;
    if (rows_ == PivotRows::Tracked) {
      // The first strictly largest magnitude of the block, nonzero.
      c.g = 0.0;
      for (std::int32_t i = r0; i < r1; ++i) {
        if (used_[static_cast<std::size_t>(i)] != 0) continue;
        if (std::fabs(row(i)[k]) > c.g) {
          c.g = std::fabs(row(i)[k]);
          c.at = i;
        }
      }
      return c;
    }
    // The largest magnitude, the earliest position on a tie; the rows not yet pivot
    // rows are those from position k on.
    const auto& pos = teamPosOf_[static_cast<std::size_t>(t)];
    const std::int32_t inPlace = teamRowAt_[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
    if (inPlace >= r0 && inPlace < r1) c.nanInPlace = std::isnan(row(inPlace)[k]);
    for (std::int32_t i = r0; i < r1; ++i) {
      if (used_[static_cast<std::size_t>(i)] != 0) continue;
      const double x = std::fabs(row(i)[k]);
      const std::int32_t at = pos[static_cast<std::size_t>(i)];
      if (x > c.g || (x == c.g && at < c.at)) {
        c.g = x;
        c.at = at;
      }
    }
    return c;
  }

  // The pivot row of step k from the blocks' candidates, as FindPivot picks it.
  std::int32_t Choose(std::int32_t k, const Candidate* slots, int count, int t) {
    if (rows_ == PivotRows::Tracked) {
      Candidate best{0.0, -1};
      for (int u = 0; u < count; ++u)
        if (slots[u].g > best.g) best = slots[u];
      return best.at;
    }
    Candidate best;
    bool nanInPlace = false;
    for (int u = 0; u < count; ++u) {
      if (slots[u].g > best.g || (slots[u].g == best.g && slots[u].at < best.at)) best = slots[u];
      nanInPlace = nanInPlace || slots[u].nanInPlace;
    }
    auto& at = teamRowAt_[static_cast<std::size_t>(t)];
    auto& pos = teamPosOf_[static_cast<std::size_t>(t)];
    // The search starts at position k and moves only for a larger magnitude: a NaN
    // there is never left. The slots say so, for the entry itself may already be
    // changing under its owner's elimination.
    if (nanInPlace) best = Candidate{std::numeric_limits<double>::quiet_NaN(), k};
    if (best.g == 0.0) return -1;
    if (best.at != k) {
      const std::int32_t rk = at[static_cast<std::size_t>(k)];
      const std::int32_t rp = at[static_cast<std::size_t>(best.at)];
      std::swap(at[static_cast<std::size_t>(k)], at[static_cast<std::size_t>(best.at)]);
      pos[static_cast<std::size_t>(rk)] = best.at;
      pos[static_cast<std::size_t>(rp)] = k;
      if (t == 0) ++r_.exchanges;
    }
    return at[static_cast<std::size_t>(k)];
  }

  // Thread t's part of PanelOnTeam: rows [r0, r1). Returns the steps done.
  std::int32_t TeamPanel(PanelSteps& ps, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier,
                         Candidate* slots, std::size_t slotsPerStep) {
    const std::int32_t r0 = BlockStart(t, count);
    const std::int32_t r1 = BlockStart(t + 1, count);
    auto mine = [&](std::int32_t i) { return i >= r0 && i < r1; };
    // A step's candidates are read by all after the step's barrier; the next step's
    // go to the other half, which no one reads until the next barrier.
    auto slotsOf = [&](std::int32_t k) { return slots + static_cast<std::size_t>(k & 1) * slotsPerStep; };
    for (std::int32_t a = k0; a < k1; a += kStrip) {
      const std::int32_t b = std::min(k1, a + kStrip);
      slotsOf(a)[t] = Search(a, r0, r1, t);
      std::int32_t last = -1;  // the strip's latest pivot row, divided one step late
      double lastD = 0.0;
      std::int32_t lastK = 0;
      std::int32_t k = a;
      for (; k < b; ++k) {
        barrier.Wait();
        const std::int32_t p = Choose(k, slotsOf(k), count, t);
        if (p < 0) break;
        const std::int32_t s = k - ps.start;
        const double* pr = row(p);
        const double d = pr[k];
        if (t == 0) {
          r_.pivotRow[static_cast<std::size_t>(k)] = p;
          ps.d[static_cast<std::size_t>(s)] = d;
          if (rows_ == PivotRows::Exchanged) r_.pivotProduct = r_.pivotProduct * d;
        }
        if (mine(p)) {
          used_[static_cast<std::size_t>(p)] = 1;
          pivotStep_[static_cast<std::size_t>(p)] = k;
        }
        // Every thread has read the last pivot row by now.
        if (last >= 0 && mine(last)) DividePivotRow(last, lastK, lastD, a, b);
        const bool search = rows_ == PivotRows::Tracked && k + 1 < b;
        if (b - a == kStripFull) {
          const Candidate c = EliminateStrip(w_, n_, r0, r1, p, a, k - a, PivotStrip(pr, a, k), d, &ps.F(0, s),
                                             ps.width, used_.data(), search);
          if (search) slotsOf(k + 1)[t] = c;
        } else {
          EliminateNarrowStrip(ps, r0, r1, p, a, b, k);
          if (search) slotsOf(k + 1)[t] = Search(k + 1, r0, r1, t);
        }
        if (rows_ == PivotRows::Exchanged && k + 1 < b) slotsOf(k + 1)[t] = Search(k + 1, r0, r1, t);
        last = p;
        lastD = d;
        lastK = k;
      }
      const std::int32_t steps = k - a;
      barrier.Wait();
      if (last >= 0 && mine(last)) DividePivotRow(last, lastK, lastD, a, b);
      if (steps > 0) {
        const Ranges cols{{{k0, a}, {b, k1}}};
        if (t == 0) {
          BuildG(ps, a, k);
          PivotRowColumns(ps, cols, steps, a - ps.start);
        }
        barrier.Wait();
        // This block's other rows.
        std::int32_t* others = teamOthers_.data() + r0;
        std::int32_t m = 0;
        for (std::int32_t i = r0; i < r1; ++i) {
          const std::int32_t at = pivotStep_[static_cast<std::size_t>(i)];
          if (at < a || at >= k) others[m++] = i;
        }
        OtherRowColumns(ps, cols, steps, a - ps.start, m, others);
      }
      if (k < b) return k - k0;
    }
    return k1 - k0;
  }

  void DividePivotRow(std::int32_t p, std::int32_t k, double d, std::int32_t a, std::int32_t b) {
    double* pw = row(p);
    DivideInto(pw + a, pw + a, d, b - a);
    pw[k] = 1.0 / d;
  }

  bool IsPivot(PanelSteps& ps, std::int32_t i) const {
    for (std::int32_t p : ps.pivots)
      if (p == i) return true;
    return false;
  }

  double* V(std::int32_t s) { return v_.get() + static_cast<std::ptrdiff_t>(s) * n_; }

  // On the given columns: c(rows r0..r1) -= G(rows, t0..t1) * V(t0..t1), in t order.
  void Outside(PanelSteps& ps, const Ranges& cols, std::int32_t r0, std::int32_t r1, std::int32_t t0, std::int32_t t1,
               std::int32_t steps, double* c, const std::int32_t* cRows) {
    if (r1 <= r0 || t1 <= t0) return;
    const double* a = ps.g.data() + static_cast<std::ptrdiff_t>(r0) * steps + t0;
    const std::int32_t m = r1 - r0;
    const std::int32_t* rows = cRows != nullptr ? cRows + r0 : nullptr;
    double* at = cRows != nullptr ? c : c + static_cast<std::ptrdiff_t>(r0) * n_;
    for (const auto& r : cols.range) {
      if (r[1] <= r[0]) continue;
      OrderedUpdateSerial(Accumulate::Subtract, {m, r[1] - r[0], t1 - t0}, a, steps, V(t0) + r[0], n_,
                          at + r[0], n_, rows);
    }
  }

  // V(s) for s in [s0, s1) takes steps t in [s0, s) in turn (earlier ones it has).
  void Lower(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
    if (s1 - s0 <= 1) return;
    if (s1 - s0 <= kTriangleLeaf) {
      for (std::int32_t s = s0 + 1; s < s1; ++s) {
        double* vs = V(s);
        for (std::int32_t t = s0; t < s; ++t) {
          const double f = ps.g[static_cast<std::size_t>(s * steps + t)];
          for (const auto& r : cols.range) SubtractMultiple(vs + r[0], V(t) + r[0], f, r[1] - r[0]);
        }
      }
      return;
    }
    const std::int32_t h = s0 + (s1 - s0) / 2;
    Lower(ps, cols, s0, h, steps);
    Outside(ps, cols, h, s1, s0, h, steps, v_.get(), nullptr);
    Lower(ps, cols, h, s1, steps);
  }

  // The divided pivot row of step s, for s in [s0, s1), takes steps t in (s, s1) in
  // turn (the later ones follow).
  void Upper(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
    if (s1 - s0 <= 1) return;
    if (s1 - s0 <= kTriangleLeaf) {
      for (std::int32_t s = s0; s + 1 < s1; ++s) {
        double* pr = row(ps.pivots[static_cast<std::size_t>(s)]);
        for (std::int32_t t = s + 1; t < s1; ++t) {
          const double f = ps.g[static_cast<std::size_t>(s * steps + t)];
          for (const auto& r : cols.range) SubtractMultiple(pr + r[0], V(t) + r[0], f, r[1] - r[0]);
        }
      }
      return;
    }
    const std::int32_t h = s0 + (s1 - s0) / 2;
    Upper(ps, cols, s0, h, steps);
    Outside(ps, cols, s0, h, h, s1, steps, w_, ps.pivots.data());
    Upper(ps, cols, h, s1, steps);
  }

  double* w_;
  std::int32_t n_;
  PivotRows rows_;
  GaussJordanOutcome r_;
  std::vector<char> used_;
  std::vector<std::int32_t> pivotStep_;  // the step that made each row a pivot row, or -1
  std::vector<std::int32_t> teamOthers_;
  std::vector<std::vector<std::int32_t>> teamRowAt_;
  std::vector<std::vector<std::int32_t>> teamPosOf_;
  std::unique_ptr<double[]> v_;  // shared by two panels' updates: they work on other columns
  std::vector<PanelSteps> panels_;
};

}  // namespace

GaussJordanOutcome GaussJordanInPlace(double* w, std::int32_t n, PivotRows rows) {
  return Eliminator(w, n, rows).Run();
}

}  // namespace mxb
