#pragma once

// The elimination behind GaussJordanInPlace, shared by its two units: the panels one
// thread takes (numeric/GaussJordan.cpp) and the panels a team shares out, with the
// look-ahead that overlaps them (numeric/GaussJordanTeam.cpp).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/GaussJordan.h"
#include "numeric/StepBarrier.h"
#include "numeric/Threads.h"
#include "numeric/kernels/Kernels.h"

namespace mxb::gaussjordan {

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

// The strip width that the strip kernel takes in one pass.
constexpr std::int32_t kStripFull = kStrip;
static_assert(kStripFull == kernels::kStripWidth);

// One elimination step on a strip of kStripFull columns starting at column a, for the
// rows [r0, r1) but the pivot row p: lane is the step's column within the strip, y the
// pivot row's strip with that lane set to zero. The lane's entry takes 0 * 0 in the
// same pass as the others take their products (no fault, no change, and overwritten
// by the multiplier's negative), so the strip goes through in whole vectors. When
// `search` is set, the rows not yet pivot rows are searched, as they come, for the
// next column's first strictly largest magnitude.
Candidate EliminateStrip(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                         std::int32_t a, std::int32_t lane, const double* y, double d, double* f,
                         std::ptrdiff_t ldf, const char* used, bool search);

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

  GaussJordanOutcome Run();

 private:
  double* row(std::int32_t i) { return w_ + static_cast<std::ptrdiff_t>(i) * n_; }
  double* V(std::int32_t s) { return v_.get() + static_cast<std::ptrdiff_t>(s) * n_; }
  // The first row of thread t's block when a team of `count` shares out the rows.
  std::int32_t BlockStart(int t, int count) const {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(n_) * t / count);
  }
  bool IsPivot(PanelSteps& ps, std::int32_t i) const {
    for (std::int32_t p : ps.pivots)
      if (p == i) return true;
    return false;
  }

  // Columns [lo, hi) of two ranges (either may be empty).
  struct Ranges {
    std::int32_t range[2][2];
  };
  static std::int32_t Width(const Ranges& cols) {
    std::int32_t width = 0;
    for (const auto& r : cols.range) width += std::max(0, r[1] - r[0]);
    return width;
  }

  // ---- numeric/GaussJordan.cpp: the steps of a panel on one thread, and the updates

  std::int32_t PanelAlone(PanelSteps& ps, std::int32_t k0, std::int32_t k1);
  std::int32_t FindPivot(std::int32_t k);
  std::int32_t Panel(PanelSteps& ps, std::int32_t k0, std::int32_t k1);
  std::int32_t Strip(PanelSteps& ps, std::int32_t k0, std::int32_t k1);
  void EliminateNarrowStrip(PanelSteps& ps, std::int32_t r0, std::int32_t r1, std::int32_t p, std::int32_t a,
                            std::int32_t b, std::int32_t k);
  static const double* PivotStrip(const double* pr, std::int32_t a, std::int32_t k);
  void DividePivotRow(std::int32_t p, std::int32_t k, double d, std::int32_t a, std::int32_t b);

  void Rest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd, Ranges cols);
  void PrepareRest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd);
  int RestThreads(const Ranges& cols, std::int32_t steps, double threadWork = TeamThreshold{}.threadWork) const;
  static std::vector<std::array<std::int32_t, 2>> Slices(const Ranges& cols, int threads, int perThread = 3,
                                                         std::int32_t least = kSlice);
  void RestSlices(PanelSteps& ps, const std::vector<std::array<std::int32_t, 2>>& slices, std::atomic<std::size_t>& next,
                  std::int32_t steps, std::int32_t base);
  void Columns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base);
  void PivotRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base);
  void OtherRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base, std::int32_t m,
                       const std::int32_t* rows);
  void BuildG(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd);
  void Outside(PanelSteps& ps, const Ranges& cols, std::int32_t r0, std::int32_t r1, std::int32_t t0, std::int32_t t1,
               std::int32_t steps, double* c, const std::int32_t* cRows);
  void Lower(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps);
  void Upper(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps);

  // ---- numeric/GaussJordanTeam.cpp: a panel's steps with its rows shared out over a team

  class OutsideTasks;
  int PanelThreads() const;
  std::int32_t PanelOnTeam(PanelSteps& ps, PanelSteps* last, std::int32_t k0, std::int32_t k1);
  void CatchUpOnTeam(PanelSteps& last, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier);
  Candidate Search(std::int32_t k, std::int32_t r0, std::int32_t r1, int t);
  std::int32_t Choose(std::int32_t k, const Candidate* slots, int count, int t);
  std::int32_t TeamPanel(PanelSteps& ps, int t, int count, std::int32_t k0, std::int32_t k1, StepBarrier& barrier,
                         Candidate* slots, std::size_t slotsPerStep);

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

}  // namespace mxb::gaussjordan
