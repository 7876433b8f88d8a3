#include "numeric/GaussJordan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "numeric/GaussJordanEliminator.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"
#include "numeric/Threads.h"
#include "numeric/kernels/Kernels.h"

namespace mxb {

namespace gaussjordan {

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
  const kernels::StripBest best =
      kernels::Kernels().strip(w, ldw, r0, r1, p, a, lane, y, d, f, ldf, used, search);
  return Candidate{best.g, best.at};
}

GaussJordanOutcome Eliminator::Run() {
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

std::int32_t Eliminator::FindPivot(std::int32_t k) {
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
std::int32_t Eliminator::Panel(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
  for (std::int32_t a = k0; a < k1; a += kStrip) {
    const std::int32_t b = std::min(k1, a + kStrip);
    const std::int32_t done = Strip(ps, a, b);
    Rest(ps, a, a + done, Ranges{{{k0, a}, {b, k1}}});
    if (a + done < b) return a + done - k0;
  }
  return k1 - k0;
}

// Steps [k0, k1) on columns [k0, k1) only, one after another.
std::int32_t Eliminator::Strip(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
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
void Eliminator::EliminateNarrowStrip(PanelSteps& ps, std::int32_t r0, std::int32_t r1, std::int32_t p, std::int32_t a,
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

// The pivot row's strip of kStripFull columns from a, with column k's entry zero.
const double* Eliminator::PivotStrip(const double* pr, std::int32_t a, std::int32_t k) {
  thread_local std::array<double, kStripFull> y;
  for (std::int32_t j = 0; j < kStripFull; ++j) y[static_cast<std::size_t>(j)] = pr[a + j];
  y[static_cast<std::size_t>(k - a)] = 0.0;
  return y.data();
}

// The columns in `cols` take steps [kFirst, kEnd), which have been taken on their
// own columns. Each column's operations involve that column alone, so the columns
// are shared out over a team in slices, each slice going through every part below.
void Eliminator::Rest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd, Ranges cols) {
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
  RunTeam(threads, [&](int, int) { RestSlices(ps, slices, next, steps, base); }, TeamLoad::Fixed);
}

// What every slice of Rest reads: G and the list of the other rows.
void Eliminator::PrepareRest(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd) {
  BuildG(ps, kFirst, kEnd);
  ps.others.clear();
  for (std::int32_t i = 0; i < n_; ++i)
    if (!IsPivot(ps, i)) ps.others.push_back(i);
}

int Eliminator::RestThreads(const Ranges& cols, std::int32_t steps, double threadWork) const {
  const std::int32_t width = Width(cols);
  const double work = static_cast<double>(width) * steps * (static_cast<double>(n_) + steps);
  // The slices are cut for the team that comes.
  return TeamSize(ThreadsFor(work, (width + kSlice - 1) / kSlice, TeamThreshold{0.0, threadWork, 0}));
}

// Slices of whole tiles, `perThread` per thread at about the same width, taken as
// the threads come free.
std::vector<std::array<std::int32_t, 2>> Eliminator::Slices(const Ranges& cols, int threads, int perThread,
                                                       std::int32_t least) {
  const std::int32_t width = Width(cols);
  const std::int32_t pieces = perThread * threads;
  const std::int32_t slice = std::max<std::int32_t>(least, (width + pieces - 1) / pieces + 7) / 8 * 8;
  std::vector<std::array<std::int32_t, 2>> slices;
  for (const auto& r : cols.range)
    for (std::int32_t j = r[0]; j < r[1]; j += slice) slices.push_back({j, std::min(r[1], j + slice)});
  return slices;
}

void Eliminator::RestSlices(PanelSteps& ps, const std::vector<std::array<std::int32_t, 2>>& slices, std::atomic<std::size_t>& next,
                std::int32_t steps, std::int32_t base) {
  for (std::size_t q = next.fetch_add(1); q < slices.size(); q = next.fetch_add(1))
    Columns(ps, Ranges{{{slices[q][0], slices[q][1]}, {0, 0}}}, steps, base);
}

// The pivot row of step s meets steps before s as an ordinary row, then is the
// pivot row (V keeps it as the other rows meet it) and is divided by its pivot,
// then meets the later steps as an ordinary row again; every other row takes all
// these steps at once, in step order.
void Eliminator::Columns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base) {
  PivotRowColumns(ps, cols, steps, base);
  OtherRowColumns(ps, cols, steps, base, static_cast<std::int32_t>(ps.others.size()), ps.others.data());
}

void Eliminator::PivotRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base) {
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
void Eliminator::OtherRowColumns(PanelSteps& ps, const Ranges& cols, std::int32_t steps, std::int32_t base, std::int32_t m,
                     const std::int32_t* rows) {
  if (m == 0) return;
  for (const auto& r : cols.range) {
    if (r[1] <= r[0]) continue;
    OrderedUpdateSerial(Accumulate::Subtract, {m, r[1] - r[0], steps}, ps.f.get() + base, ps.width,
                        v_.get() + r[0], n_, w_ + r[0], n_, rows, rows);
  }
}

void Eliminator::BuildG(PanelSteps& ps, std::int32_t kFirst, std::int32_t kEnd) {
  const std::int32_t steps = kEnd - kFirst;
  const std::int32_t base = kFirst - ps.start;
  ps.pivots.assign(r_.pivotRow.begin() + kFirst, r_.pivotRow.begin() + kEnd);
  // G(s, t): the multiplier that the pivot row of step s met at step t.
  for (std::int32_t s = 0; s < steps; ++s)
    for (std::int32_t t = 0; t < steps; ++t)
      ps.g[static_cast<std::size_t>(s * steps + t)] =
          s == t ? 0.0 : ps.F(ps.pivots[static_cast<std::size_t>(s)], base + t);
}

// Steps [k0, k1) on the panel's own columns, then on all others.
std::int32_t Eliminator::PanelAlone(PanelSteps& ps, std::int32_t k0, std::int32_t k1) {
  const std::int32_t done = Panel(ps, k0, k1);
  Rest(ps, k0, k0 + done, Ranges{{{0, k0}, {k1, n_}}});
  return done;
}

void Eliminator::DividePivotRow(std::int32_t p, std::int32_t k, double d, std::int32_t a, std::int32_t b) {
  double* pw = row(p);
  DivideInto(pw + a, pw + a, d, b - a);
  pw[k] = 1.0 / d;
}

// On the given columns: c(rows r0..r1) -= G(rows, t0..t1) * V(t0..t1), in t order.
void Eliminator::Outside(PanelSteps& ps, const Ranges& cols, std::int32_t r0, std::int32_t r1, std::int32_t t0, std::int32_t t1,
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
void Eliminator::Lower(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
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
void Eliminator::Upper(PanelSteps& ps, const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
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

}  // namespace gaussjordan

GaussJordanOutcome GaussJordanInPlace(double* w, std::int32_t n, PivotRows rows) {
  return gaussjordan::Eliminator(w, n, rows).Run();
}

}  // namespace mxb
