#include "numeric/RowElimination.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"
#include "numeric/StepBarrier.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// Blocks of at most this many steps are eliminated column by column; wider ones are
// halved, so that most of the work lands in large ordered updates.
constexpr std::int32_t kLeaf = 16;
// Triangular blocks of at most this many rows are solved row by row.
constexpr std::int32_t kTriangleLeaf = 32;
// About this many multiply-adds (a few tenths of a second on one core) pass between
// two looks at Cancel.
constexpr double kCheckWork = 2e9;
// Matrices of at most this many entries are eliminated without blocks.
constexpr double kDirectEntries = 64.0 * 64.0;
// From this many steps on, while a second thread is to be had, an elimination goes
// panel by panel with a look-ahead (FactorAhead); below, and on one thread, it
// halves its steps on the calling thread, and only the updates large enough for
// the ordered update's own team get one. At order 500 on a shared 15-core machine
// the teams cost about what they saved (docs/PERFORMANCE.md), and on one thread the
// halves read less than the panels.
constexpr std::int32_t kAheadSteps = 640;
// The panels of the look-ahead. Within a panel the leaves' steps reach its later
// columns once each leaf is through.
constexpr std::int32_t kTeamPanel = 64;
// The first panel, which nothing else overlaps, goes on a team when each thread has
// at least this many of its rows: the team meets once a step, and with fewer rows a
// thread's share costs less than the meeting.
constexpr std::int32_t kLeafRowsPerThread = 125;
// That team meets at every step, so one thread that waits for a core holds up all:
// on a busy machine a team of every core took several times as long as the leaf on
// one thread, while 4 did better than one.
constexpr int kLeafThreads = 4;
// The update of a panel's steps is split into tasks from far fewer multiply-adds a
// thread than a product on its own: its members are still spinning from the last.
constexpr TeamThreshold kBringThreshold{0.0, 3e5, 0};

// The register tile's rows and columns, as the ordered update cuts its blocks.
constexpr std::int32_t kTileRows = 6;
constexpr std::int32_t kTileCols = 8;

// One thread's word on the next step of a leaf on a team, on cache lines of its own.
struct alignas(64) Candidate {
  double g = 0.0;           // the first largest magnitude above zero in its rows
  std::int32_t at = -1;     // its row; -1: none
  bool nanInPlace = false;  // the step's own row is this thread's, with a NaN there
  bool nonzero = false;     // without pivoting: a nonzero below the step's row
  double row[kTeamPanel] = {};  // the panel's columns of row `at`
};

class Eliminator {
 public:
  Eliminator(double* w, std::ptrdiff_t ld, std::int32_t m, std::int32_t n, std::int32_t steps,
             bool pivoting, ZeroPivot zero)
      : w_(w), ld_(ld), m_(m), n_(n), steps_(steps), pivoting_(pivoting), zero_(zero),
        skipped_(static_cast<std::size_t>(steps), 0) {
    r_.rowOf.resize(static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) r_.rowOf[static_cast<std::size_t>(i)] = i;
  }

  RowElimination Run() {
    if (static_cast<double>(m_) * n_ <= kDirectEntries) {
      // A small matrix goes step by step across all its columns: packing and blocking
      // would cost more than they save.
      r_.completed = Leaf(0, steps_, n_);
      return std::move(r_);
    }
    // The look-ahead's members only take tasks, so it holds up on a loaded machine
    // too; it needs one thread besides the calling one.
    if (steps_ >= kAheadSteps && ThreadLimit() > 1 && FreeCores() > 1) {
      r_.completed = FactorAhead();
      return std::move(r_);
    }
    const std::int32_t done = Factor(0, steps_);
    // The columns right of the last step take all the steps taken.
    Bring(0, done, steps_, n_);
    r_.completed = done;
    return std::move(r_);
  }

 private:
  double& at(std::int32_t i, std::int32_t j) { return w_[i * ld_ + j]; }
  double* row(std::int32_t i) { return w_ + i * ld_; }

  // Steps [c0, c1); on entry columns [c0, c1) have taken every step before c0, on
  // return every step taken here too. Returns the number of steps taken.
  std::int32_t Factor(std::int32_t c0, std::int32_t c1) {
    if (c1 - c0 <= kLeaf) return Leaf(c0, c1, c1);
    const std::int32_t h = c0 + (c1 - c0) / 2;
    const std::int32_t left = Factor(c0, h);
    Bring(c0, c0 + left, h, c1);
    if (left < h - c0) return left;
    return left + Factor(h, c1);
  }

  // Steps [c0, c1), each brought at once to the columns up to cEnd.
  std::int32_t Leaf(std::int32_t c0, std::int32_t c1, std::int32_t cEnd) {
    for (std::int32_t k = c0; k < c1; ++k) {
      double g = std::fabs(at(k, k));
      if (!pivoting_ && g == 0.0) {
        for (std::int32_t i = k + 1; i < m_; ++i) {
          if (at(i, k) != 0.0) {
            r_.failed = true;
            return k - c0;
          }
        }
      }
      std::int32_t p = k;
      if (pivoting_) {
        for (std::int32_t i = k + 1; i < m_; ++i) {
          if (std::fabs(at(i, k)) > g) {
            g = std::fabs(at(i, k));
            p = i;
          }
        }
      }
      if (g == 0.0) {
        if (zero_ == ZeroPivot::Stop) {
          r_.stopped = true;
          return k - c0;
        }
        skipped_[static_cast<std::size_t>(k)] = 1;
        reported_ = k + 1;
        ReportProgress(reported_, steps_);
        continue;
      }
      if (p != k) {
        ++r_.exchanges;
        double* a = row(k);
        double* b = row(p);
        for (std::int32_t j = 0; j < n_; ++j) std::swap(a[j], b[j]);
        std::swap(r_.rowOf[static_cast<std::size_t>(k)], r_.rowOf[static_cast<std::size_t>(p)]);
      }
      const double* pivotRow = row(k);
      const double d = pivotRow[k];
      for (std::int32_t i = k + 1; i < m_; ++i) {
        double* ri = row(i);
        const double f = ri[k] / d;
        ri[k] = f;
        SubtractMultiple(ri + k + 1, pivotRow + k + 1, f, cEnd - k - 1);
      }
      reported_ = k + 1;
      ReportProgress(reported_, steps_);
    }
    return c1 - c0;
  }

  // The team for the panel of steps [c0, c1) when its rows are many; 1: none.
  int PanelThreads(std::int32_t c0, std::int32_t c1) const {
    const std::int32_t rows = m_ - c0;
    const int wanted = std::min({kLeafThreads, ThreadLimit(), rows / kLeafRowsPerThread});
    int threads = wanted > 1 ? ThreadsFor(static_cast<double>(rows) * (c1 - c0), wanted, {0.0, 0.0, wanted}) : 1;
    // Every thread must reach every step: the team takes only the cores that the
    // machine's load leaves free.
    return TeamSize(threads);
  }

  // Columns [j0, j1) take steps [s0, s1), which have been taken on their own columns:
  // the pivot rows of those steps by a triangular solve, the rows below at once (by
  // the ordered update's own team when they are many).
  void Bring(std::int32_t s0, std::int32_t s1, std::int32_t j0, std::int32_t j1) {
    if (s1 <= s0 || j1 <= j0) return;
    Triangle(s0, s1, j0, j1);
    Apply(s0, s1, s1, m_, j0, j1);
  }

  // The rows of a panel's team: thread t has rows [LeafRow(t), LeafRow(t + 1)).
  std::int32_t LeafRow(std::int32_t c0, int t, int count) const {
    return c0 + static_cast<std::int32_t>(static_cast<std::int64_t>(m_ - c0) * t / count);
  }

  // Thread t's word on step k of the panel [c0, c1) from its rows [r0, r1).
  void Search(std::int32_t k, std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1, Candidate& c,
              double* top) {
    c.g = 0.0;
    c.at = -1;
    c.nanInPlace = false;
    c.nonzero = false;
    const std::int32_t width = c1 - c0;
    if (k >= r0 && k < r1) {
      // The step's own row: every thread may need it, as the pivot row or as the row
      // that the pivot row displaces.
      std::copy(row(k) + c0, row(k) + c1, top);
      c.nanInPlace = std::isnan(at(k, k));
    }
    if (pivoting_) {
      // The first strictly largest magnitude, as a search from row k on finds it.
      for (std::int32_t i = std::max(k, r0); i < r1; ++i) {
        const double x = std::fabs(at(i, k));
        if (x > c.g) {
          c.g = x;
          c.at = i;
        }
      }
      if (c.at >= 0) std::copy(row(c.at) + c0, row(c.at) + c0 + width, c.row);
    } else {
      for (std::int32_t i = std::max(k + 1, r0); i < r1 && !c.nonzero; ++i) c.nonzero = at(i, k) != 0.0;
    }
  }

  // Steps [c0, c1) of a panel (at most kTeamPanel) with its rows shared out over a
  // team, leaf by leaf: each step's pivot row is chosen from the threads' candidates
  // as one search down the column would choose it, and every thread works from
  // copies of the pivot row and of the row it displaces (the panel's columns), made
  // before the step's meeting, so that the exchange and the eliminations of one step
  // need no second meeting. A leaf's steps reach the panel's columns to its right
  // once the leaf is through: its pivot rows by one thread, then every thread its
  // own rows below. The exchanges outside the panel are left to the caller:
  // pivots[s] is the row exchanged with row c0 + s at that step (c0 + s itself for
  // none). Returns the steps taken; progress is reported once they are through (a
  // report inside a team goes nowhere).
  std::int32_t PanelOnTeam(std::int32_t c0, std::int32_t c1, int threads, std::int32_t* pivots) {
    const std::int32_t width = c1 - c0;
    std::vector<Candidate> slots(2 * static_cast<std::size_t>(threads));
    double tops[2][kTeamPanel] = {};
    std::int32_t done = width;
    StepBarrier barrier;
    RunTeam(
        threads,
        [&](int t, int count) {
          barrier.Join(count);
          const std::int32_t r0 = LeafRow(c0, t, count);
          const std::int32_t r1 = LeafRow(c0, t + 1, count);
          auto slotsOf = [&](std::int32_t k) { return slots.data() + static_cast<std::size_t>(k & 1) * count; };
          try {
            bool ended = false;
            for (std::int32_t a = c0; a < c1 && !ended; a += kLeaf) {
              const std::int32_t e = std::min(c1, a + kLeaf);
              Search(a, c0, c1, r0, r1, slotsOf(a)[t], tops[a & 1]);
              std::int32_t k = a;
              for (; k < e; ++k) {
                barrier.Wait();
                const Candidate* cs = slotsOf(k);
                const double* top = tops[k & 1];
                // The same choice on every thread.
                const double* pivotRow = top;
                std::int32_t p = k;
                double g = std::fabs(top[k - c0]);
                bool failed = false;
                if (pivoting_) {
                  bool nan = false;
                  int from = -1;
                  double best = 0.0;
                  for (int u = 0; u < count; ++u) {
                    nan = nan || cs[u].nanInPlace;
                    if (cs[u].g > best) {
                      best = cs[u].g;
                      from = u;
                    }
                  }
                  // A NaN in the step's own row is never left; otherwise the first
                  // largest magnitude, zero when there is none above zero.
                  if (!nan) {
                    g = best;
                    if (from >= 0) {
                      p = cs[from].at;
                      pivotRow = cs[from].row;
                    }
                  }
                } else if (g == 0.0) {
                  for (int u = 0; u < count; ++u) failed = failed || cs[u].nonzero;
                }
                if (failed || (g == 0.0 && zero_ == ZeroPivot::Stop)) {
                  if (t == 0) {
                    r_.failed = failed;
                    r_.stopped = !failed;
                    done = k - c0;
                  }
                  ended = true;
                  break;
                }
                if (g == 0.0) {
                  if (t == 0) {
                    skipped_[static_cast<std::size_t>(k)] = 1;
                    pivots[k - c0] = k;
                  }
                  if (k + 1 < e) Search(k + 1, c0, c1, r0, r1, slotsOf(k + 1)[t], tops[(k + 1) & 1]);
                  continue;
                }
                if (t == 0) {
                  pivots[k - c0] = p;
                  if (p != k) {
                    ++r_.exchanges;
                    std::swap(r_.rowOf[static_cast<std::size_t>(k)], r_.rowOf[static_cast<std::size_t>(p)]);
                  }
                }
                if (p != k) {
                  if (k >= r0 && k < r1) std::copy(pivotRow, pivotRow + width, row(k) + c0);
                  if (p >= r0 && p < r1) std::copy(top, top + width, row(p) + c0);
                }
                const double d = pivotRow[k - c0];
                const double* rest = pivotRow + (k + 1 - c0);
                for (std::int32_t i = std::max(k + 1, r0); i < r1; ++i) {
                  double* ri = row(i);
                  const double f = ri[k] / d;
                  ri[k] = f;
                  SubtractMultiple(ri + k + 1, rest, f, e - k - 1);
                }
                if (k + 1 < e) Search(k + 1, c0, c1, r0, r1, slotsOf(k + 1)[t], tops[(k + 1) & 1]);
              }
              // The leaf's steps taken, [a, k), on the panel's columns to its right.
              if (k > a && e < c1) {
                barrier.Wait();
                if (t == 0) Triangle(a, k, e, c1);
                barrier.Wait();
                Apply(a, k, std::max(k, r0), r1, e, c1);
              }
            }
          } catch (const StepBarrier::Abandoned&) {
            // Another thread failed; its exception is carried out of the team.
          } catch (...) {
            barrier.Abandon();
            throw;
          }
        },
        TeamLoad::Adapt);
    for (std::int32_t s = 0; s < done; ++s) {
      reported_ = c0 + s + 1;
      ReportProgress(reported_, steps_);
    }
    return done;
  }

  // Rows c0 + s and pivots[s], s in [0, taken) in turn, exchanged on columns [j0, j1).
  void Exchange(std::int32_t c0, std::int32_t taken, const std::int32_t* pivots, std::int32_t j0, std::int32_t j1) {
    if (j1 <= j0) return;
    for (std::int32_t s = 0; s < taken; ++s) {
      const std::int32_t q = pivots[s];
      if (q == c0 + s) continue;
      std::swap_ranges(row(c0 + s) + j0, row(c0 + s) + j1, row(q) + j0);
    }
  }

  // The elimination panel by panel with a look-ahead: while the others bring a
  // panel's steps to the columns right of the next panel, the calling thread brings
  // them to the next panel and takes its steps, on its own, so that no one waits
  // for a thread that the machine has put aside except at the end of each panel's
  // update. Every entry still takes its steps in order. Returns the steps taken.
  std::int32_t FactorAhead() {
    std::int32_t pivots[2][kTeamPanel] = {};
    std::int32_t c0 = 0;
    std::int32_t c1 = std::min(steps_, kTeamPanel);
    // Nothing overlaps the first panel: it may have a team of its own.
    std::int32_t taken = PanelOnTeam(c0, c1, PanelThreads(c0, c1), pivots[0]);
    for (int j = 0;; ++j) {
      const std::int32_t s1 = c0 + taken;
      const bool more = taken == c1 - c0 && c1 < steps_;
      const std::int32_t next1 = more ? std::min(steps_, c1 + kTeamPanel) : c1;
      const std::int32_t nextTaken = Ahead(c0, s1, pivots[j & 1], c1, next1, pivots[(j + 1) & 1]);
      if (!more) return s1;
      for (std::int32_t s = 0; s < nextTaken; ++s) {
        reported_ = c1 + s + 1;
        ReportProgress(reported_, steps_);
      }
      c0 = c1;
      c1 = next1;
      taken = nextTaken;
    }
  }

  // Steps [c0, s1) of the panel that ends at j0, taken on its own columns with its
  // exchanges there (`pivots`), reach the rest: the exchanges the columns left of
  // the panel, the exchanges and the steps every column from j0 on. With a next
  // panel [j0, next1), the calling thread takes its share first and then that
  // panel's steps, their exchanges into `nextPivots`; returns how many it took.
  std::int32_t Ahead(std::int32_t c0, std::int32_t s1, const std::int32_t* pivots, std::int32_t j0,
                     std::int32_t next1, std::int32_t* nextPivots) {
    const std::int32_t taken = s1 - c0;
    // The columns the others share: right of the next panel.
    const std::int32_t f0 = next1;
    const std::int32_t f1 = n_;
    const double steps = taken;
    const double work = static_cast<double>(f1 - f0) * steps * (steps / 2 + (m_ - s1));
    const std::int64_t pieces =
        static_cast<std::int64_t>((m_ - c0 + kTileRows - 1) / kTileRows) * ((f1 - f0 + kTileCols - 1) / kTileCols);
    const int threads = f1 > f0 ? TeamSize(ThreadsFor(work, pieces, kBringThreshold)) : 1;
    const std::int32_t colStrips = (f1 - f0 + kTileCols - 1) / kTileCols;
    const std::int32_t rowStrips = (m_ - s1 + kTileRows - 1) / kTileRows;
    const std::int32_t slices = std::min(colStrips, std::max(1, threads - 1));
    // About three blocks a thread: r by q blocks pack the multipliers q times and the
    // pivot rows r times.
    const auto want = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{3} * threads, std::int64_t{std::max(1, rowStrips)} * std::max(1, slices)));
    std::int32_t rowParts = 1;
    std::int32_t colParts = 1;
    double least = -1.0;
    for (std::int32_t r = 1; r <= std::min(std::max(1, rowStrips), want); ++r) {
      const std::int32_t q = std::min(std::max(1, slices), (want + r - 1) / r);
      const double read = static_cast<double>(q) * (m_ - s1) + static_cast<double>(r) * (f1 - f0);
      if (least < 0.0 || read < least) {
        least = read;
        rowParts = r;
        colParts = q;
      }
    }
    if (rowStrips <= 0 || colStrips <= 0) rowParts = 0;
    const std::int32_t sliceCount = colStrips > 0 ? slices : 0;
    const auto colAt = [&](std::int32_t u, std::int32_t parts) {
      return std::min(f1, f0 + static_cast<std::int32_t>(static_cast<std::int64_t>(colStrips) * u / parts) * kTileCols);
    };
    const auto sliceOf = [&](std::int32_t q) {
      return static_cast<std::int32_t>(static_cast<std::int64_t>(sliceCount) * q / colParts);
    };
    std::unique_ptr<std::atomic<int>[]> through(new std::atomic<int>[static_cast<std::size_t>(std::max(1, sliceCount))]);
    for (std::int32_t u = 0; u < sliceCount; ++u) through[static_cast<std::size_t>(u)].store(0, std::memory_order_relaxed);
    // Task 0: the exchanges left of the panel; then the slices' exchanges and pivot
    // rows; then the blocks of the rows below.
    const int tasks = 1 + sliceCount + rowParts * colParts;
    std::atomic<int> next{0};
    std::int32_t nextTaken = 0;
    RunTasks(
        threads,
        [&](int t, int) {
          try {
            if (t == 0 && next1 > j0) {
              Exchange(c0, taken, pivots, j0, next1);
              Triangle(c0, s1, j0, next1);
              Apply(c0, s1, s1, m_, j0, next1);
              nextTaken = PanelOnTeam(j0, next1, 1, nextPivots);
            }
            for (int task = next.fetch_add(1); task < tasks; task = next.fetch_add(1)) {
              if (task == 0) {
                Exchange(c0, taken, pivots, 0, c0);
                continue;
              }
              if (task <= sliceCount) {
                const std::int32_t u = task - 1;
                const std::int32_t a = colAt(u, sliceCount);
                const std::int32_t b = colAt(u + 1, sliceCount);
                Exchange(c0, taken, pivots, a, b);
                if (a < b) Triangle(c0, s1, a, b);
                through[static_cast<std::size_t>(u)].store(1, std::memory_order_release);
                through[static_cast<std::size_t>(u)].notify_all();
                continue;
              }
              const std::int32_t pr = (task - 1 - sliceCount) / colParts;
              const std::int32_t pq = (task - 1 - sliceCount) % colParts;
              // The slices of this block's columns were taken before any block, and are
              // under way or through.
              for (std::int32_t u = sliceOf(pq); u < sliceOf(pq + 1); ++u) {
                std::atomic<int>& w = through[static_cast<std::size_t>(u)];
                for (int seen = w.load(std::memory_order_acquire); seen <= 0; seen = w.load(std::memory_order_acquire)) {
                  if (seen < 0) return;
                  w.wait(seen, std::memory_order_acquire);
                }
              }
              const std::int32_t i0 =
                  s1 + static_cast<std::int32_t>(static_cast<std::int64_t>(rowStrips) * pr / rowParts) * kTileRows;
              const std::int32_t i1 = std::min(
                  m_, s1 + static_cast<std::int32_t>(static_cast<std::int64_t>(rowStrips) * (pr + 1) / rowParts) * kTileRows);
              const std::int32_t a = colAt(sliceOf(pq), sliceCount);
              const std::int32_t b = colAt(sliceOf(pq + 1), sliceCount);
              if (i0 < i1 && a < b) Apply(c0, s1, i0, i1, a, b);
            }
          } catch (...) {
            // The blocks still waiting for a slice are let go; the exception is carried
            // out of the team.
            for (std::int32_t u = 0; u < sliceCount; ++u) {
              through[static_cast<std::size_t>(u)].store(-1, std::memory_order_release);
              through[static_cast<std::size_t>(u)].notify_all();
            }
            throw;
          }
        },
        TeamLoad::Adapt);
    ReportProgress(reported_, steps_);
    return nextTaken;
  }

  // Rows [s0, s1) of columns [j0, j1): row i takes steps s0 .. i-1 in turn.
  void Triangle(std::int32_t s0, std::int32_t s1, std::int32_t j0, std::int32_t j1) {
    if (s1 - s0 <= kTriangleLeaf) {
      for (std::int32_t i = s0 + 1; i < s1; ++i) {
        double* ri = row(i);
        for (std::int32_t k = s0; k < i; ++k) {
          if (skipped_[static_cast<std::size_t>(k)] != 0) continue;
          const double f = ri[k];
          const double* rk = row(k);
          SubtractMultiple(ri + j0, rk + j0, f, j1 - j0);
        }
      }
      return;
    }
    const std::int32_t h = s0 + (s1 - s0) / 2;
    Triangle(s0, h, j0, j1);
    Apply(s0, h, h, s1, j0, j1);
    Triangle(h, s1, j0, j1);
  }

  // Rows [i0, i1) of columns [j0, j1) take steps [s0, s1) in turn, passing over the
  // skipped ones (their multipliers were never formed).
  void Apply(std::int32_t s0, std::int32_t s1, std::int32_t i0, std::int32_t i1, std::int32_t j0,
             std::int32_t j1) {
    if (i1 <= i0) return;
    std::int32_t k = s0;
    while (k < s1) {
      while (k < s1 && skipped_[static_cast<std::size_t>(k)] != 0) ++k;
      std::int32_t e = k;
      while (e < s1 && skipped_[static_cast<std::size_t>(e)] == 0) ++e;
      if (e > k) {
        // A large update goes in slices of columns with a look at Cancel between them,
        // so that the person never waits long for it.
        const double perColumn = static_cast<double>(i1 - i0) * (e - k);
        const auto slice = static_cast<std::int32_t>(std::max(256.0, kCheckWork / perColumn)) / 8 * 8;
        for (std::int32_t j = j0; j < j1; j += slice) {
          const std::int32_t width = std::min(slice, j1 - j);
          OrderedUpdate(Accumulate::Subtract, {i1 - i0, width, e - k}, &at(i0, k), ld_, &at(k, j), ld_,
                        &at(i0, j), ld_);
          if (j + width < j1) ReportProgress(reported_, steps_);
        }
      }
      k = e;
    }
  }

  double* w_;
  std::ptrdiff_t ld_;
  std::int32_t m_;
  std::int32_t n_;
  std::int32_t steps_;
  bool pivoting_;
  ZeroPivot zero_;
  std::vector<char> skipped_;
  std::int32_t reported_ = 0;  // the last step reported
  RowElimination r_;
};

}  // namespace

RowElimination EliminateRows(double* w, std::ptrdiff_t ld, std::int32_t m, std::int32_t n,
                             std::int32_t steps, bool pivoting, ZeroPivot zero) {
  return Eliminator(w, ld, m, n, steps, pivoting, zero).Run();
}

}  // namespace mxb
