// The panels of a Gauss-Jordan elimination with their rows shared out over a team,
// which meets at every step on a StepBarrier, and the look-ahead: while part of the
// team takes a panel's steps, the rest gives the last panel's steps to the columns
// outside both panels.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "numeric/GaussJordanEliminator.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/StepBarrier.h"
#include "numeric/Threads.h"

namespace mxb::gaussjordan {

// The last panel's steps on the columns outside both panels, shared out as tasks:
// first the pivot rows of each column slice (they make V there), then blocks of
// the other rows by slices, each block waiting for its slice's pivot rows. A
// block packs its multipliers and its slice of V itself, so a grid of blocks packs
// each far fewer times than slices of all the rows would.
class Eliminator::OutsideTasks {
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

int Eliminator::PanelThreads() const {
  if (n_ < kPanelTeamOrder) return 1;
  // The panels gate the whole elimination: a team pays for them where it pays for
  // the n^3 multiply-adds at all, and the blocks outside are cut for the team the
  // load leaves.
  const double n = static_cast<double>(n_);
  return TeamSize(std::min(kPanelThreads, ThreadsFor(n * n * n, n_ / kPanelRowsPerThread)));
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
std::int32_t Eliminator::PanelOnTeam(PanelSteps& ps, PanelSteps* last, std::int32_t k0, std::int32_t k1) {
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
  // machine's load leaves free: both sizes above are already held to them.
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
      TeamLoad::Fixed);
  if (rows_ == PivotRows::Exchanged) r_.rowAt = teamRowAt_[0];
  ReportProgress(k0 + done, n_);
  return done;
}

// Thread t's part in bringing the panel's columns [k0, k1) up to date with the
// last panel's steps, which end at k0: a slice of the columns for the pivot rows
// of those steps, then, once every slice is done, the thread's own block of the
// other rows, the block it takes through the panel's steps next.
void Eliminator::CatchUpOnTeam(PanelSteps& last, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier) {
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

Candidate Eliminator::Search(std::int32_t k, std::int32_t r0, std::int32_t r1, int t) {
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
std::int32_t Eliminator::Choose(std::int32_t k, const Candidate* slots, int count, int t) {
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
std::int32_t Eliminator::TeamPanel(PanelSteps& ps, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier,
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

}  // namespace mxb::gaussjordan
