#include "numeric/Eigen.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "numeric/EigenKernels.h"
#include "numeric/EntryStorage.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"
#include "numeric/Random.h"

namespace mxb {

namespace {

// A list of n entries used from index 1, like every vector of the iteration.
template <typename T>
class List {
 public:
  explicit List(std::int32_t n) : entries_(static_cast<std::size_t>(n) + 1, T{}) {}
  T& operator()(std::int32_t i) { return entries_[static_cast<std::size_t>(i)]; }
  T operator()(std::int32_t i) const { return entries_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<T> entries_;
};

// Entry (r, c) of the trailing block of the reflection matrix P = I + f v v', from 0:
// both halves carry the bits of the upper one, f v(i) v(j) for i <= j, with fv(i) = f
// v(i) made once.
inline double ReflectionEntry(const double* v, const double* fv, std::ptrdiff_t r, std::ptrdiff_t c) {
  if (r < c) return fv[r] * v[c];
  if (r > c) return fv[c] * v[r];
  return fv[r] * v[r] + 1.0;
}

// Strip s of the block of order m packed for the tile kernel, kWidth rows at a time
// (P's halves are the same, so its columns pack the same way): for every step l, the
// entries of rows kWidth s .. kWidth s + kWidth - 1 in turn, the last row repeated past
// the end.
template <int kWidth>
void PackReflection(const double* v, const double* fv, std::int32_t m, std::int32_t s, double* out) {
  const std::int32_t r0 = kWidth * s;
  const std::int32_t last = std::min(r0 + kWidth - 1, m - 1);
  std::ptrdiff_t rows[kWidth];
  double vr[kWidth];
  double fvr[kWidth];
  for (int u = 0; u < kWidth; ++u) {
    rows[u] = std::min(r0 + u, m - 1);
    vr[u] = v[rows[u]];
    fvr[u] = fv[rows[u]];
  }
  // Before the strip's rows every entry lies below the diagonal, after them above.
  for (std::ptrdiff_t l = 0; l < r0; ++l) {
    for (int u = 0; u < kWidth; ++u) out[l * kWidth + u] = fv[l] * vr[u];
  }
  for (std::ptrdiff_t l = r0; l <= last; ++l) {
    for (int u = 0; u < kWidth; ++u) out[l * kWidth + u] = ReflectionEntry(v, fv, rows[u], l);
  }
  for (std::ptrdiff_t l = last + 1; l < m; ++l) {
    for (int u = 0; u < kWidth; ++u) out[l * kWidth + u] = fvr[u] * v[l];
  }
}

// Part p of `parts` of `count` strips: strips [p count / parts, (p + 1) count / parts).
std::int32_t PartStart(std::int32_t p, std::int32_t parts, std::int32_t count) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * p / parts);
}

// The reduction's steps and what they share, allocated once for the largest column.
// The reflection matrix P of column k is the identity outside its trailing block of
// order m = n - k, so its products with W are the products with that block; every
// entry of them still goes through the sum over the block's whole width, from the
// left, as the dense product does. A step makes them in three pieces of work, each
// split in parts that the threads of a team take as they come free: the block
// packed for the tile kernel by rows and by columns, with the rows 1 .. k of W that
// the right product reads copied beside them; the trailing rows of P W; (P W) P.
class Reduction {
 public:
  explicit Reduction(Matrix& w)
      : w_(w),
        n_(w.rows()),
        t_(static_cast<std::size_t>(n_) * n_),
        byRows_(eigenkernels::PackedRowsEntries(n_, n_)),
        byColumns_(eigenkernels::PackedColumnsEntries(n_, n_)),
        v_(static_cast<std::size_t>(n_)),
        fv_(static_cast<std::size_t>(n_)) {}

  // The multiply-adds of step k's two products.
  static double Work(std::int32_t n, std::int32_t k) {
    const double m = n - k;
    return m * m * m + n * m * m;
  }

  // Whether column k has a nonzero entry below its subdiagonal.
  bool NeedsWork(std::int32_t k) const {
    for (std::int32_t i = k + 2; i <= n_; ++i) {
      if (w_(i, k) != 0.0) return true;
    }
    return false;
  }

  // Scratch for the products of a team of up to `threads`.
  void Prepare(int threads) {
    while (scratch_.size() < static_cast<std::size_t>(std::max(threads, 1))) {
      scratch_.emplace_back(eigenkernels::ScratchEntries());
    }
  }

  // One Householder step on column k (which needs work), its pieces on `phases`.
  void Step(std::int32_t k, eigenkernels::Phases& phases) {
    Matrix& w = w_;
    const std::int32_t n = n_;
    const std::int32_t m = n - k;

    const double a = w(k + 1, k);
    double s = 0.0;
    for (std::int32_t j = k + 2; j <= n; ++j) s = s + w(j, k) * w(j, k);
    double q = w(k + 1, k) * w(k + 1, k) + s;
    // No sign choice: the root is added whatever the sign of the entry.
    w(k + 1, k) = w(k + 1, k) + std::sqrt(q);

    q = w(k + 1, k) * w(k + 1, k) + s;
    const double f = -2.0 / q;
    double* v = v_.data();
    double* fv = fv_.data();
    for (std::int32_t i = k + 1; i <= n; ++i) {
      v[i - k - 1] = w(i, k);
      fv[i - k - 1] = f * w(i, k);
    }
    w(k + 1, k) = a;

    // The one entry of column k that the left product changes: row k + 1 of P over
    // the whole column, the zeros of P's leading part included (they turn an infinite
    // or undefined entry above into an undefined sum, as the dense product does).
    double sub = 0.0;
    for (std::int32_t l = 1; l <= k; ++l) sub = sub + 0.0 * w(l, k);
    for (std::int32_t l = k + 1; l <= n; ++l) sub = sub + ReflectionEntry(v, fv, 0, l - k - 1) * w(l, k);

    const int members = phases.Members();
    constexpr int MR = eigenkernels::kStripRows;
    constexpr int NR = eigenkernels::kStripCols;
    // P by rows and by columns, and rows 1 .. k of W beside the rows of P W to come
    // (T, n by m, row i at t + (i - 1) m).
    double* t = t_.data();
    double* byRows = byRows_.data();
    double* byColumns = byColumns_.data();
    const std::int32_t rowStrips = (m + MR - 1) / MR;
    const std::int32_t columnStrips = (m + NR - 1) / NR;
    const std::int32_t rowParts = std::min(rowStrips, members);
    const std::int32_t columnParts = std::min(columnStrips, members);
    const std::int32_t copyParts = std::min(k, members);
    phases.Run(rowParts + columnParts + copyParts, [&](std::int32_t p, int) {
      if (p < rowParts) {
        for (std::int32_t r = PartStart(p, rowParts, rowStrips); r < PartStart(p + 1, rowParts, rowStrips); ++r) {
          PackReflection<MR>(v, fv, m, r, byRows + static_cast<std::ptrdiff_t>(r) * MR * m);
        }
        return;
      }
      p -= rowParts;
      if (p < columnParts) {
        for (std::int32_t c = PartStart(p, columnParts, columnStrips); c < PartStart(p + 1, columnParts, columnStrips);
             ++c) {
          PackReflection<NR>(v, fv, m, c, byColumns + static_cast<std::ptrdiff_t>(c) * NR * m);
        }
        return;
      }
      p -= columnParts;
      for (std::int32_t i = PartStart(p, copyParts, k) + 1; i <= PartStart(p + 1, copyParts, k); ++i) {
        std::copy(&w(i, k + 1), &w(i, k + 1) + m, t + static_cast<std::ptrdiff_t>(i - 1) * m);
      }
    });

    // Rows k + 1 .. n of T: the block of P times the trailing block of W, a block of
    // columns per part.
    {
      const std::int32_t per =
          std::clamp((columnStrips + 2 * members - 1) / (2 * members), 1, eigenkernels::kWidestBlock / NR);
      const std::int32_t parts = (columnStrips + per - 1) / per;
      double* lower = t + static_cast<std::ptrdiff_t>(k) * m;
      phases.Run(parts, [&](std::int32_t p, int member) {
        const std::int32_t j0 = p * per * NR;
        const std::int32_t j1 = std::min(m, j0 + per * NR);
        eigenkernels::ProductOfPackedRows(byRows, m, &w(k + 1, k + 1), n, lower, m, 0, m, j0, j1,
                                          scratch_[static_cast<std::size_t>(member)].data());
      });
    }

    w(k + 1, k) = sub;
    for (std::int32_t i = k + 2; i <= n; ++i) w(i, k) = 0.0;

    // Right product (P W) P, a block of rows per part; columns before k + 1 are
    // untouched.
    {
      const std::int32_t strips = (n + MR - 1) / MR;
      const std::int32_t per =
          std::clamp((strips + 2 * members - 1) / (2 * members), 1, eigenkernels::kWidestBlock / MR);
      const std::int32_t parts = (strips + per - 1) / per;
      phases.Run(parts, [&](std::int32_t p, int member) {
        const std::int32_t i0 = p * per * MR;
        const std::int32_t i1 = std::min(n, i0 + per * MR);
        eigenkernels::ProductOfPackedColumns(t, m, byColumns, m, &w(1, k + 1), n, i0, i1, 0, m,
                                             scratch_[static_cast<std::size_t>(member)].data());
      });
    }
  }

 private:
  Matrix& w_;
  std::int32_t n_;
  EntryVector t_;          // P W's rows, n by m
  EntryVector byRows_;     // P's block packed by rows
  EntryVector byColumns_;  // and by columns
  EntryVector v_;          // the reflection vector, m entries
  EntryVector fv_;         // f times each of them
  std::vector<EntryVector> scratch_;  // one per thread of a team
};

// The active matrix of the QR cycles with what the deflations need.
class Cycles {
 public:
  Cycles(Matrix w, EigenvalueSearch& out)
      : w_(std::move(w)),
        columns_(static_cast<std::size_t>(w_.rows()) * w_.rows()),
        s1_(w_.rows()),
        rootS1_(w_.rows()),
        s2_(w_.rows(), w_.rows()),
        takers_(static_cast<std::size_t>(w_.rows())),
        ratios_(static_cast<std::size_t>(w_.rows())),
        qn_(w_.rows(), w_.rows()),
        r_(w_.rows(), w_.rows()),
        oldDiagonal_(w_.rows()),
        change_(w_.rows()),
        index_(w_.rows()),
        blockFactors_(static_cast<std::size_t>(kPanel) * static_cast<std::size_t>(w_.rows())),
        n0_(w_.rows()),
        n_(w_.rows()),
        out_(out) {
    for (std::int32_t i = 1; i <= n0_; ++i) index_(i) = static_cast<double>(i);
  }

  // Runs the cycles and the finishing step; returns the active order left.
  std::int32_t Run(double e, std::int32_t cycleLimit, double shiftCriterion) {
    const std::int64_t cycles = std::max<std::int64_t>(cycleLimit, 1);
    std::int32_t c = 0;
    for (;;) {
      // The bar moves with the cycles against their limit, or with the eigenvalues
      // settled against the order, whichever is further on.
      const std::int64_t settled = static_cast<std::int64_t>(n0_) - n_;
      ReportProgress(std::max<std::int64_t>(c * static_cast<std::int64_t>(n0_), settled * cycles),
                     cycles * static_cast<std::int64_t>(n0_));
      c = c + 1;
      out_.cycles = c;
      // One team for the cycle's products: the calling thread does the columns of a
      // panel one at a time, and the members wait for the panel's products.
      const double work = 0.5 * static_cast<double>(n_) * n_ * n_;
      eigenkernels::RunPhases(eigenkernels::StepThreadsFor(work), eigenkernels::Load(),
                              [this](eigenkernels::Phases& phases) {
                                phases_ = &phases;
                                Factor();
                                for (std::int32_t i = 1; i <= n_; ++i) oldDiagonal_(i) = w_(i, i);
                                MultiplyRQ();
                                phases_ = nullptr;
                              });
      for (std::int32_t i = 1; i <= n_; ++i) change_(i) = std::fabs(w_(i, i) - oldDiagonal_(i));

      // Bottom. A matrix of order 1 has no subdiagonal entry: it counts as 0, and
      // taking its only entry ends the search with nothing left.
      while (change_(n_) <= e && std::fabs(n_ > 1 ? w_(n_, n_ - 1) : 0.0) <= e) {
        Take(n_, w_(n_, n_));
        n_ = n_ - 1;
        if (n_ == 0) return n_;
        if (n_ == 1) return Finish(e);
      }

      // Interior, from the bottom up; each removal moves the rows below up by one.
      for (std::int32_t l = n_ - 1; l >= 2; --l) {
        if (change_(l) <= e && std::fabs(w_(l + 1, l)) <= e && std::fabs(w_(l, l - 1)) <= e) {
          Take(l, w_(l, l));
          Remove(l);
        }
      }
      if (n_ == 1) return Finish(e);

      // Top, once per cycle.
      if (change_(1) <= e && std::fabs(w_(2, 1)) <= e) {
        Take(1, w_(1, 1));
        Remove(1);
        if (n_ == 1) return Finish(e);
      }

      if (c > cycleLimit) return n_;

      // Shift by the diagonal entry that changed least (the later one on a tie);
      // every slot still waiting for its eigenvalue collects the shift.
      double m = change_(1);
      std::int32_t p = 1;
      for (std::int32_t i = 2; i <= n_; ++i) {
        if (change_(i) <= m) {
          m = change_(i);
          p = i;
        }
      }
      if (m <= shiftCriterion) {
        const double sigma = w_(p, p);
        for (std::int32_t i = 1; i <= n_; ++i) {
          w_(i, i) = w_(i, i) - sigma;
          Slot(n0_ - i + 1) = Slot(n0_ - i + 1) + sigma;
        }
      }

      if (c >= cycleLimit) return n_;
    }
  }

 private:
  double& Slot(std::int32_t s) { return out_.eigenvalues(s, 1); }

  // The entry at active row l becomes the next eigenvalue, on top of the shifts its
  // slot collected.
  void Take(std::int32_t l, double entry) {
    const std::int32_t s = n0_ - n_ + 1;
    Slot(s) = entry + Slot(s);
    out_.positions(s, 1) = index_(l);
  }

  // Removes row and column l of the active matrix, with their index and change.
  void Remove(std::int32_t l) {
    for (std::int32_t i = l; i <= n_ - 1; ++i) {
      for (std::int32_t j = 1; j <= n_; ++j) w_(i, j) = w_(i + 1, j);
    }
    for (std::int32_t i = 1; i <= n_ - 1; ++i) {
      for (std::int32_t j = l; j <= n_ - 1; ++j) w_(i, j) = w_(i, j + 1);
    }
    for (std::int32_t i = l; i <= n_ - 1; ++i) {
      index_(i) = index_(i + 1);
      change_(i) = change_(i + 1);
    }
    n_ = n_ - 1;
  }

  // One row is left: it is taken when its last change is within the bound.
  std::int32_t Finish(double e) {
    if (change_(1) <= e) {
      Slot(n0_) = w_(1, 1) + Slot(n0_);
      out_.positions(n0_, 1) = index_(1);
      n_ = 0;
    }
    return n_;
  }

  // Column j of Q, rows 1 .. j + 1 at [0 .. j], kept contiguous for the updates.
  double* Column(std::int32_t j) {
    return columns_.data() + static_cast<std::ptrdiff_t>(j - 1) * n0_;
  }

  // Classical Gram-Schmidt on the active Hessenberg matrix: each column is
  // projected against the unnormalised earlier columns of Q, using the column of W
  // itself, and only the rows where a Hessenberg column can be nonzero take part.
  // With s1(j) = |Q(., j)|^2 and s2(j, i) = Q(., j) . W(., i) over rows 1 .. j + 1,
  // column i subtracts s2 / s1 times every earlier column where neither is zero, and
  // R(j, i) = s2 / sqrt(s1). Both sums depend on Q(., j) and W alone, so each is made
  // once, as soon as Q(., j) is known, for all later columns at a time.
  //
  // The columns go in panels of kPanel. Once a panel is done, what every later
  // column subtracts of the panel's columns is one product for all of them, on the
  // team, so that only the columns inside a panel are subtracted one at a time; the
  // later columns still take the earlier columns in the order of j, a panel after
  // the other. The product passes over the columns that do not take part with a
  // factor of 0 and over the rows below a panel column's end, where Q holds zeros:
  // with finite entries those steps subtract a zero, which leaves every nonzero entry
  // as it is, and the signs of zeros in Q reach nothing else, since every sum made of
  // Q starts at 0.0. So the product is used only while W, the columns of Q and the
  // factors are finite; from the first infinity or undefined entry on, the columns
  // left subtract the rest column by column.
  void Factor() {
    const std::int32_t n = n_;
    bool finiteQ = true;  // the columns of Q made so far hold finite entries only
    finiteRQ_ = true;     // so do R and Qn
    const bool finiteW = FiniteHessenberg();
    // Columns 1 .. upTo - 1 have been subtracted from every later column, a panel at
    // a time, while `blocked`.
    std::int32_t upTo = 1;
    bool blocked = finiteW;
    // The columns of W into Q, a block of columns per part, read along W's rows.
    EachRowBlock([this, n](std::int32_t c0, std::int32_t c1) {
      for (std::int32_t l = 1; l <= std::min(c1 + 1, n); ++l) {
        const double* row = &w_(l, 1);
        for (std::int32_t i = std::max(c0, l - 1); i <= c1; ++i) Column(i)[l - 1] = row[i - 1];
      }
      for (std::int32_t i = c0; i <= c1; ++i) {
        const std::int32_t d = i < n ? i + 1 : n;
        double* qi = Column(i);
        // Down to the panel's last row, for the products that read the panel.
        std::fill(qi + d, qi + std::max(d, std::min(PanelEnd(i) + 1, n)), 0.0);
      }
    });
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t d = i < n ? i + 1 : n;
      double* qi = Column(i);
      // The columns that take part, four at a time: every entry still subtracts
      // them in the order of j.
      std::int32_t taking = 0;
      for (std::int32_t j = upTo; j <= i - 1; ++j) {
        const double s1 = s1_(j);
        const double s2 = s2_(j, i);
        if (s1 != 0.0 && s2 != 0.0) {
          const double ratio = s2 / s1;
          takers_[static_cast<std::size_t>(taking)] = j;
          ratios_[static_cast<std::size_t>(taking)] = ratio;
          ++taking;
        }
      }
      std::int32_t t = 0;
      for (; t + 4 <= taking; t += 4) {
        const std::int32_t* j = &takers_[static_cast<std::size_t>(t)];
        const double* ratio = &ratios_[static_cast<std::size_t>(t)];
        const double* x[4] = {Column(j[0]), Column(j[1]), Column(j[2]), Column(j[3])};
        // Rows 1 .. j[0] + 1 take all four; the rows below the shorter columns
        // take the longer ones only, still in order.
        SubtractMultiples4(qi, x, ratio, j[0] + 1);
        for (int u = 1; u < 4; ++u) {
          SubtractMultiple(qi + (j[0] + 1), x[u] + (j[0] + 1), ratio[u], j[u] - j[0]);
        }
      }
      for (; t < taking; ++t) {
        const std::int32_t j = takers_[static_cast<std::size_t>(t)];
        SubtractMultiple(qi, Column(j), ratios_[static_cast<std::size_t>(t)], j + 1);
      }
      double squares = 0.0;
      for (std::int32_t l = 1; l <= d; ++l) squares = squares + qi[l - 1] * qi[l - 1];
      finiteQ = finiteQ && AllFinite(qi, d);
      const double nu = std::sqrt(squares);
      // Qn's column is written with the others once the columns are done.
      r_(i, i) = nu;
      finiteRQ_ = finiteRQ_ && (nu == 0.0 || finiteQ) && std::isfinite(nu);

      if (i < n) {
        // Rows 1 .. i + 1 are all of the column: s1(i) is the sum just made.
        s1_(i) = squares;
        rootS1_(i) = squares == 0.0 ? 0.0 : std::sqrt(squares);
        // s2(i, c) now for the columns of this panel; for the columns after it once
        // the panel is done, all its rows at a time.
        const std::int32_t panelEnd = PanelEnd(i);
        AccumulateS2(i, i + 1, panelEnd, 1);
        if (i == panelEnd) {
          const std::int32_t panelStart = PanelStart(i);
          PanelS2(panelStart, panelEnd, finiteW);
          blocked = blocked && finiteQ && SubtractPanel(panelStart, panelEnd);
          if (blocked) upTo = panelEnd + 1;
        }
      }
    }
    // Qn(l, i) = Q(l, i) / R(i, i), or 0 where that is 0, a block of Qn's rows per
    // part; and R above its diagonal, a row at a time now that every s2 is made:
    // R(j, i) = s2(j, i) / sqrt(s1(j)), or 0 where s1(j) is 0.
    std::atomic<bool> finiteR{true};
    EachRowBlock([this, n, &finiteR](std::int32_t l0, std::int32_t l1) {
      for (std::int32_t l = l0; l <= l1; ++l) {
        double* out = &qn_(l, 1);
        for (std::int32_t i = std::max(l - 1, 1); i <= n; ++i) {
          const double nu = r_(i, i);
          out[i - 1] = nu == 0.0 ? 0.0 : Column(i)[l - 1] / nu;
        }
      }
      bool all = true;
      for (std::int32_t j = l0; j <= std::min(l1, n - 1); ++j) {
        double* row = &r_(j, j + 1);
        if (s1_(j) == 0.0) {
          std::fill(row, row + (n - j), 0.0);
        } else {
          DivideInto(row, &s2_(j, j + 1), rootS1_(j), n - j);
          all = all && AllFinite(row, n - j);
        }
      }
      if (!all) finiteR.store(false, std::memory_order_relaxed);
    });
    finiteRQ_ = finiteRQ_ && finiteR.load(std::memory_order_relaxed);
  }

  // Whether none of x[0 .. count) is an infinity or undefined, by their exponents.
  static bool AllFinite(const double* x, std::int32_t count) {
    constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
    std::uint64_t bad = 0;
    for (std::int32_t l = 0; l < count; ++l) {
      std::uint64_t bits;
      std::memcpy(&bits, x + l, sizeof bits);
      bad |= static_cast<std::uint64_t>((bits & kExponent) == kExponent);
    }
    return bad == 0;
  }

  // Columns 1 .. n - 1 (those with an s2 row) go in panels of kPanel.
  static constexpr std::int32_t kPanel = 64;
  std::int32_t PanelStart(std::int32_t i) const { return (i - 1) / kPanel * kPanel + 1; }
  std::int32_t PanelEnd(std::int32_t i) const {
    return std::min(PanelStart(i) + kPanel - 1, n_ - 1);
  }

  // Whether the active matrix's entries on and above the subdiagonal are all finite.
  bool FiniteHessenberg() {
    const std::int32_t n = n_;
    std::atomic<bool> finite{true};
    EachRowBlock([this, n, &finite](std::int32_t i0, std::int32_t i1) {
      bool all = true;
      for (std::int32_t i = i0; i <= i1; ++i) {
        const double* row = &w_(i, std::max(i - 1, 1));
        const std::int32_t count = n - std::max(i - 1, 1) + 1;
        all = all && AllFinite(row, count);
      }
      if (!all) finite.store(false, std::memory_order_relaxed);
    });
    return finite.load(std::memory_order_relaxed);
  }

  // part(i0, i1) for blocks of the rows (or columns) 1 .. n, about two per member,
  // on the cycle's team.
  template <class F>
  void EachRowBlock(F&& part) {
    const std::int32_t n = n_;
    const std::int32_t per = BlockFor(n, 8);
    phases_->Run((n + per - 1) / per, [&part, per, n](std::int32_t p, int) {
      part(1 + p * per, std::min(n, (p + 1) * per));
    });
  }

  // Subtracts from every column after the panel p0 .. p1 its multiples of the
  // panel's columns, as one product over the rows 1 .. p1 + 1 that the panel's
  // columns reach. False, with nothing done, when a factor is not finite.
  bool SubtractPanel(std::int32_t p0, std::int32_t p1) {
    const std::int32_t n = n_;
    const std::int32_t width = p1 - p0 + 1;
    // Row c - p1 - 1 of the factors holds s2(j, c) / s1(j) for j = p0 .. p1, or 0 for
    // a column that does not take part.
    double* factors = blockFactors_.data();
    for (std::int32_t c = p1 + 1; c <= n; ++c) {
      double* row = factors + static_cast<std::ptrdiff_t>(c - p1 - 1) * width;
      for (std::int32_t j = p0; j <= p1; ++j) {
        const double s1 = s1_(j);
        const double s2 = s2_(j, c);
        double ratio = 0.0;
        if (s1 != 0.0 && s2 != 0.0) {
          ratio = s2 / s1;
          if (!std::isfinite(ratio)) return false;
        }
        row[j - p0] = ratio;
      }
    }
    // A block of the later columns per part.
    const std::int32_t later = n - p1;
    const std::int32_t per = BlockFor(later, eigenkernels::kStripRows);
    phases_->Run((later + per - 1) / per, [&](std::int32_t p, int) {
      const std::int32_t r0 = p * per;
      const std::int32_t rows = std::min(per, later - r0);
      OrderedUpdateSerial(Accumulate::Subtract, {rows, p1 + 1, width}, factors + static_cast<std::ptrdiff_t>(r0) * width,
                          width, Column(p0), n0_, Column(p1 + 1 + r0), n0_);
    });
    return true;
  }

  // Adds the terms l = from .. j + 1 of s2(j, c) for c = c0 .. c1, in the order of l.
  void AccumulateS2(std::int32_t j, std::int32_t c0, std::int32_t c1, std::int32_t from) {
    if (c1 < c0) return;
    const double* qj = Column(j);
    double* s2 = &s2_(j, c0);
    const std::int32_t count = c1 - c0 + 1;
    if (from == 1) std::fill(s2, s2 + count, 0.0);
    std::int32_t l = from;
    for (; l + 3 <= j + 1; l += 4) {
      const double* x[4] = {&w_(l, c0), &w_(l + 1, c0), &w_(l + 2, c0), &w_(l + 3, c0)};
      AddMultiples4(s2, x, qj + (l - 1), count);
    }
    for (; l <= j + 1; ++l) AddMultiple(s2, &w_(l, c0), qj[l - 1], count);
  }

  // s2(j, c) for the panel's rows j = p0 .. p1 and the columns after it. With W
  // finite, one product over rows 1 .. p1 + 1 for all of them: below a column's end
  // Q holds zeros, and a sum that adds a zero keeps its bits (it starts at 0.0, so it
  // is never -0). Otherwise the terms l = 1 .. p0 + 1, which every row has, as one
  // product (each sum from 0.0, in the order of l), then each row's remaining terms.
  void PanelS2(std::int32_t p0, std::int32_t p1, bool finiteW) {
    const std::int32_t n = n_;
    if (p1 >= n) return;
    const std::int32_t rows = p1 - p0 + 1;
    const std::int32_t cols = n - p1;
    const std::int32_t depth = finiteW ? p1 + 1 : p0 + 1;
    // A block of the later columns per part.
    const std::int32_t per = BlockFor(cols, eigenkernels::kStripCols);
    phases_->Run((cols + per - 1) / per, [&](std::int32_t p, int) {
      const std::int32_t c0 = p1 + 1 + p * per;
      OrderedProduct({rows, std::min(per, cols - p * per), depth}, Column(p0), n0_, &w_(1, c0), n0_, &s2_(p0, c0), n0_,
                     1);
    });
    if (finiteW) return;
    for (std::int32_t j = p0 + 1; j <= p1; ++j) AccumulateS2(j, p1 + 1, n, p0 + 2);
  }

  // W = R Qn, written only where a Hessenberg matrix can be nonzero: entry (i, j)
  // sums R(i, l) Qn(l, j) for l = i .. min(j + 1, n), so term l reaches the entries
  // j >= l - 1 of row i, which are added a term at a time for all of them.
  void MultiplyRQ() {
    if (finiteRQ_) return MultiplyRQInBlocks();
    const std::int32_t n = n_;
    auto row = [this, n](std::int32_t i) {
      const std::int32_t first = std::max(i - 1, 1);
      double* out = &w_(i, first);
      std::fill(out, out + (n - first + 1), 0.0);
      auto from = [first](std::int32_t l) { return std::max(l - 1, first); };
      std::int32_t l = i;
      for (; l + 3 <= n; l += 4) {
        // Entries before from(l + 3) take only the first of the four terms that
        // reach them; the rest take all four, in order.
        const std::int32_t common = from(l + 3);
        for (std::int32_t u = 0; u < 3; ++u) {
          const std::int32_t f = from(l + u);
          AddMultiple(&w_(i, f), &qn_(l + u, f), r_(i, l + u), common - f);
        }
        const double* x[4] = {&qn_(l, common), &qn_(l + 1, common), &qn_(l + 2, common),
                              &qn_(l + 3, common)};
        const double s[4] = {r_(i, l), r_(i, l + 1), r_(i, l + 2), r_(i, l + 3)};
        AddMultiples4(&w_(i, common), x, s, n - common + 1);
      }
      for (; l <= n; ++l) {
        const std::int32_t f = from(l);
        AddMultiple(&w_(i, f), &qn_(l, f), r_(i, l), n - f + 1);
      }
    };
    phases_->Run(n, [&row](std::int32_t p, int) { row(p + 1); });
  }

  // The same product by blocks of the tile kernel, when R and Qn are finite. A block
  // of rows i0 .. i1 and columns j0 .. j1 sums the terms l = i0 .. min(j1 + 1, n) for
  // all its entries: the terms outside an entry's own range multiply a zero of R
  // (below its diagonal) or of Qn (below its subdiagonal), and adding them keeps the
  // sum's bits, since it starts at 0.0. The entries of the block below the
  // subdiagonal come out as 0.0, as they were.
  void MultiplyRQInBlocks() {
    const std::int32_t n = n_;
    constexpr std::int32_t kRows = 48;
    constexpr std::int32_t kCols = 64;
    blocks_.clear();
    for (std::int32_t i0 = 1; i0 <= n; i0 += kRows) {
      const std::int32_t i1 = std::min(i0 + kRows - 1, n);
      for (std::int32_t j0 = std::max(i0 - 1, 1); j0 <= n; j0 += kCols) {
        blocks_.push_back({i0, i1, j0, std::min(j0 + kCols - 1, n)});
      }
    }
    auto run = [this, n](const BlockOfW& b) {
      const std::int32_t depth = std::min(b.j1 + 1, n) - b.i0 + 1;
      const std::int32_t cols = b.j1 - b.j0 + 1;
      for (std::int32_t i = b.i0; i <= b.i1; ++i) std::fill(&w_(i, b.j0), &w_(i, b.j0) + cols, 0.0);
      OrderedUpdateSerial(Accumulate::Add, {b.i1 - b.i0 + 1, cols, depth}, &r_(b.i0, b.i0), n0_,
                          &qn_(b.i0, b.j0), n0_, &w_(b.i0, b.j0), n0_);
    };
    phases_->Run(static_cast<std::int32_t>(blocks_.size()),
                 [this, &run](std::int32_t p, int) { run(blocks_[static_cast<std::size_t>(p)]); });
  }

  // How many of `count` rows or columns a part of a product takes: about two parts per
  // member, in whole multiples of `unit`, at least 16 of them; all of them when the
  // calling thread is alone.
  std::int32_t BlockFor(std::int32_t count, std::int32_t unit) const {
    if (phases_->Members() <= 1) return std::max(count, 1);
    const std::int32_t parts = 2 * phases_->Members();
    const std::int32_t per = (count + parts - 1) / parts;
    return std::max<std::int32_t>((per + unit - 1) / unit * unit, std::max<std::int32_t>(16, unit));
  }

  struct BlockOfW {
    std::int32_t i0, i1, j0, j1;
  };

  Matrix w_;
  EntryVector columns_;  // Q by columns
  List<double> s1_;
  List<double> rootS1_;  // sqrt(s1(j)), or 0 where s1(j) is 0
  Matrix s2_;                         // s2(j, i) for j < i
  std::vector<std::int32_t> takers_;  // the columns one column subtracts, in order
  std::vector<double> ratios_;
  Matrix qn_;
  Matrix r_;
  List<double> oldDiagonal_;
  List<double> change_;
  List<double> index_;  // row numbers before any deflation, as floats
  EntryVector blockFactors_;  // the factors of a panel's product, n by kPanel
  std::vector<BlockOfW> blocks_;  // the blocks of W = R Qn
  bool finiteRQ_ = false;
  eigenkernels::Phases* phases_ = nullptr;  // the team of the cycle in hand
  std::int32_t n0_;
  std::int32_t n_;  // the active order
  EigenvalueSearch& out_;
};

// A - sigma I factored in place with partial pivoting; false when it is singular.
bool FactorShifted(Matrix& w, List<std::int32_t>& permutation) {
  const std::int32_t n = w.rows();
  for (std::int32_t j = 1; j <= n; ++j) {
    double m = std::fabs(w(j, j));
    std::int32_t r = j;
    for (std::int32_t i = j + 1; i <= n; ++i) {
      if (std::fabs(w(i, j)) > m) {
        m = std::fabs(w(i, j));
        r = i;
      }
    }
    if (m == 0.0) return false;
    if (r != j) {
      for (std::int32_t l = 1; l <= n; ++l) std::swap(w(j, l), w(r, l));
      std::swap(permutation(j), permutation(r));
    }
    for (std::int32_t i = j + 1; i <= n; ++i) {
      const double f = w(i, j) / w(j, j);
      w(i, j) = f;
      if (j < n) SubtractMultiple(&w(i, j + 1), &w(j, j + 1), f, n - j);
    }
  }
  return w(n, n) != 0.0;
}

// What one thread needs to refine an eigenvalue; allocated before any team starts.
struct VectorScratch {
  explicit VectorScratch(std::int32_t n) : w(n, n), permutation(n), previous(n), x(n) {}
  Matrix w;
  List<std::int32_t> permutation;
  List<double> previous;
  List<double> x;
};

// Inverse iteration for one eigenvalue at a time; distinct eigenvalues write distinct
// parts of the result, so several can run at once.
struct Refinement {
  const Matrix& a;
  const EigenvalueSearch& found;
  double errorBound;
  std::int32_t cycleLimit;
  double additionalShift;
  std::span<const std::uint32_t> seeds;
  EigenvectorSearch& out;
  std::int64_t solves = std::max<std::int64_t>(cycleLimit, 1);  // at most, per vector

  // Eigenvalue k into column k of the vectors, its status and its solve count. Only
  // the calling thread reports (`report`), once per solve.
  void Refine(std::int32_t k, VectorScratch& scratch, bool report) {
    const std::int32_t n = a.rows();
    const std::int32_t count = found.foundCount;
    Matrix& w = scratch.w;
    List<std::int32_t>& permutation = scratch.permutation;
    List<double>& previous = scratch.previous;
    List<double>& x = scratch.x;

    const double lambda = found.eigenvalues(k, 1);
    const auto p = static_cast<std::int32_t>(std::nearbyint(found.positions(k, 1)));

    UniformRandom random(seeds[static_cast<std::size_t>(k - 1)]);
    for (std::int32_t i = 1; i <= n; ++i) {
      x(i) = 0.5 - static_cast<double>(random.Next());
    }

    // The shift lies beside the eigenvalue, on the side away from A(p, p), so that
    // the shifted matrix is not exactly singular where the eigenvalue is exact.
    std::copy(a.data(), a.data() + static_cast<std::ptrdiff_t>(n) * n, w.data());
    const double sigma =
        a(p, p) - lambda >= 0.0 ? lambda - additionalShift : lambda + additionalShift;
    for (std::int32_t i = 1; i <= n; ++i) {
      w(i, i) = w(i, i) - sigma;
      permutation(i) = i;
    }

    const bool regular = FactorShifted(w, permutation);
    std::int32_t notConverged = 0;
    if (regular) {
      std::int32_t c = 0;
      for (;;) {
        if (report) ReportProgress((k - 1) * solves + c, count * solves);
        c = c + 1;
        for (std::int32_t i = 1; i <= n; ++i) previous(i) = x(i);
        for (std::int32_t i = 1; i <= n; ++i) {
          x(i) = previous(permutation(i));
        }
        for (std::int32_t i = 1; i <= n; ++i) {
          double s = 0.0;
          for (std::int32_t j = 1; j <= i - 1; ++j) s = s + w(i, j) * x(j);
          x(i) = x(i) - s;
        }
        for (std::int32_t i = n; i >= 1; --i) {
          double s = 0.0;
          for (std::int32_t j = i + 1; j <= n; ++j) s = s + w(i, j) * x(j);
          x(i) = (x(i) - s) / w(i, i);
        }
        double squares = 0.0;
        for (std::int32_t i = 1; i <= n; ++i) squares = squares + x(i) * x(i);
        const double nu = std::sqrt(squares);
        for (std::int32_t i = 1; i <= n; ++i) x(i) = x(i) / nu;

        // Absolute values only: a vector whose sign flips from one solve to the
        // next has still settled.
        notConverged = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
          const double step = std::fabs(std::fabs(x(i)) - std::fabs(previous(i)));
          if (step > errorBound) {
            notConverged = 1;
            break;
          }
        }
        if (notConverged == 0 || c >= cycleLimit) break;
      }
      out.solves[static_cast<std::size_t>(k - 1)] = c;
    }

    for (std::int32_t i = 1; i <= n; ++i) out.vectors(i, k) = x(i);
    if (!regular) {
      out.statuses(k, 1) = static_cast<double>(VectorStatus::Singular);
    } else {
      out.statuses(k, 1) = static_cast<double>(notConverged);
    }
  }
};

}  // namespace

Matrix ReduceToHessenberg(const Matrix& a) {
  Matrix w = a;
  const std::int32_t n = w.rows();
  if (n < 3) return w;
  Reduction reduction(w);
  // Column k's reflection works on a trailing block of n - k rows over the whole
  // order: the bar moves by that work, so the first, largest columns move it most.
  auto work = [n](std::int64_t k) { return (n - k) * (n - k) * static_cast<std::int64_t>(n); };
  std::int64_t total = 0;
  for (std::int32_t k = 1; k <= n - 2; ++k) total += work(k);
  std::int64_t done = 0;
  for (std::int32_t k = 1; k <= n - 2; ++k) {
    if (reduction.NeedsWork(k)) {
      // The three pieces of a step on one team, which the bar and a Cancel wait for.
      const int threads = eigenkernels::StepThreadsFor(Reduction::Work(n, k));
      reduction.Prepare(threads);
      eigenkernels::RunPhases(threads, eigenkernels::Load(),
                              [&reduction, k](eigenkernels::Phases& phases) { reduction.Step(k, phases); });
    }
    done += work(k);
    ReportProgress(done, total);
  }
  return w;
}

EigenvalueSearch FindEigenvalues(const Matrix& a, double errorBound, std::int32_t cycleLimit,
                                 double shiftCriterion) {
  EigenvalueSearch out;
  out.order = a.rows();
  out.eigenvalues = Matrix(out.order, 1);
  out.positions = Matrix(out.order, 1);
  // The bar is shared by the work each phase has: the reduction about 0.58 n^4
  // multiply-adds in long products, each cycle about n^3 / 2 in shorter loops that
  // cost about three times as much per step, up to the cycle limit.
  const double n = out.order;
  const double reduction = 0.58 * n * n * n * n;
  const double cycleWork =
      1.5 * static_cast<double>(std::max<std::int32_t>(cycleLimit, 1)) * n * n * n;
  const double split = reduction + cycleWork > 0.0 ? reduction / (reduction + cycleWork) : 0.0;
  Matrix reduced;
  {
    const ProgressPhase phase(0.0, split);
    reduced = ReduceToHessenberg(a);
  }
  const ProgressPhase phase(split, 1.0);
  Cycles cycles(std::move(reduced), out);
  const std::int32_t left = cycles.Run(errorBound, cycleLimit, shiftCriterion);
  out.foundCount = out.order - left;
  return out;
}

EigenvectorSearch InverseIteration(const Matrix& a, const EigenvalueSearch& found,
                                   double errorBound, std::int32_t cycleLimit,
                                   double additionalShift, std::span<const std::uint32_t> seeds) {
  const std::int32_t n = a.rows();
  const std::int32_t count = found.foundCount;
  EigenvectorSearch out;
  out.vectors = Matrix(n, count);
  out.statuses = Matrix(count, 1);
  out.solves.assign(static_cast<std::size_t>(count), 0);
  if (count <= 0) return out;

  Refinement job{a, found, errorBound, cycleLimit, additionalShift, seeds, out};
  // Every eigenvalue is refined on its own, from its own copy of A: several are
  // refined at once when they are large enough to pay for a team.
  const double work = static_cast<double>(n) * n * n / 3.0;
  // Each thread holds a copy of A: at the largest orders the copies, not the cores,
  // set how many eigenvalues are refined at once.
  constexpr double kCopiesBudget = 512.0 * 1024 * 1024;  // bytes
  const double copyBytes = 8.0 * n * n;
  const int byMemory = static_cast<int>(std::max(1.0, std::floor(kCopiesBudget / copyBytes)));
  const int threads = std::min({count, byMemory, eigenkernels::ThreadsFor(work * count)});
  if (threads <= 1) {
    VectorScratch scratch(n);
    for (std::int32_t k = 1; k <= count; ++k) job.Refine(k, scratch, true);
  } else {
    std::vector<VectorScratch> scratch;
    scratch.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) scratch.emplace_back(n);
    // A batch of one eigenvalue per thread between two reports, so that a Cancel
    // is seen after about one eigenvalue's time.
    for (std::int32_t first = 1; first <= count; first += threads) {
      ReportProgress(static_cast<std::int64_t>(first - 1) * job.solves,
                     static_cast<std::int64_t>(count) * job.solves);
      const std::int32_t last = std::min(count, first + threads - 1);
      std::atomic<std::int32_t> next{first};
      auto body = [&](int t, int) {
        for (std::int32_t k = next.fetch_add(1); k <= last; k = next.fetch_add(1)) {
          job.Refine(k, scratch[static_cast<std::size_t>(t)], false);
        }
      };
      RunTeam(threads, body, eigenkernels::Load());
    }
  }
  for (std::int32_t k = 1; k <= count; ++k) {
    if (out.statuses(k, 1) == static_cast<double>(VectorStatus::Converged)) {
      out.convergedCount = out.convergedCount + 1;
    }
  }
  return out;
}

}  // namespace mxb
