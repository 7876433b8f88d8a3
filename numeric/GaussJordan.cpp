#include "numeric/GaussJordan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>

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

class Eliminator {
 public:
  Eliminator(double* w, std::int32_t n, PivotRows rows) : w_(w), n_(n), rows_(rows) {
    r_.pivotRow.assign(static_cast<std::size_t>(n), -1);
    used_.assign(static_cast<std::size_t>(n), 0);
    if (rows_ == PivotRows::Exchanged) {
      r_.rowAt.resize(static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) r_.rowAt[static_cast<std::size_t>(i)] = i;
    }
    panel_ = std::min(kPanel, n);
    const auto panel = static_cast<std::size_t>(panel_);
    // Work space that every step writes before it reads: no need to clear it.
    f_.reset(new double[static_cast<std::size_t>(n) * panel]);
    v_.reset(new double[static_cast<std::size_t>(n) * panel]);
    d_.resize(panel);
    g_.resize(panel * panel);
    others_.reserve(static_cast<std::size_t>(n));
    packed_.reset(new double[static_cast<std::size_t>(n) * panel]);
  }

  GaussJordanOutcome Run() {
    for (std::int32_t k0 = 0; k0 < n_; k0 += kPanel) {
      const std::int32_t k1 = std::min(n_, k0 + kPanel);
      panelStart_ = k0;
      const std::int32_t done = Panel(k0, k1);
      // The other columns take the panel's steps, also when it stopped short: the
      // plain loop had done those steps on every column.
      Rest(k0, k0 + done, Ranges{{{0, k0}, {k1, n_}}});
      if (k0 + done < k1) {
        r_.failedStep = k0 + done;
        return std::move(r_);
      }
    }
    r_.complete = true;
    return std::move(r_);
  }

 private:
  double* row(std::int32_t i) { return w_ + static_cast<std::ptrdiff_t>(i) * n_; }
  double& F(std::int32_t i, std::int32_t s) { return f_[static_cast<std::size_t>(i) * static_cast<std::size_t>(panel_) + static_cast<std::size_t>(s)]; }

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
  std::int32_t Panel(std::int32_t k0, std::int32_t k1) {
    for (std::int32_t a = k0; a < k1; a += kStrip) {
      const std::int32_t b = std::min(k1, a + kStrip);
      const std::int32_t done = Strip(a, b);
      Rest(a, a + done, Ranges{{{k0, a}, {b, k1}}});
      if (a + done < b) return a + done - k0;
    }
    return k1 - k0;
  }

  // Steps [k0, k1) on columns [k0, k1) only, one after another.
  std::int32_t Strip(std::int32_t k0, std::int32_t k1) {
    for (std::int32_t k = k0; k < k1; ++k) {
      const std::int32_t p = FindPivot(k);
      if (p < 0) return k - k0;
      const std::int32_t s = k - panelStart_;
      r_.pivotRow[static_cast<std::size_t>(k)] = p;
      used_[static_cast<std::size_t>(p)] = 1;
      const double* pr = row(p);
      const double d = pr[k];
      d_[static_cast<std::size_t>(s)] = d;
      if (rows_ == PivotRows::Exchanged) r_.pivotProduct = r_.pivotProduct * d;
      for (std::int32_t i = 0; i < n_; ++i) {
        if (i == p) continue;
        double* ri = row(i);
        const double f = ri[k] / d;
        F(i, s) = f;
        SubtractMultiple(ri + k0, pr + k0, f, k - k0);
        SubtractMultiple(ri + k + 1, pr + k + 1, f, k1 - k - 1);
        ri[k] = -f;
      }
      double* pw = row(p);
      DivideInto(pw + k0, pw + k0, d, k1 - k0);
      pw[k] = 1.0 / d;
      ReportProgress(k + 1, n_);
    }
    return k1 - k0;
  }

  // Columns [lo, hi) of two ranges (either may be empty).
  struct Ranges {
    std::int32_t range[2][2];
  };

  // The columns in `cols` take steps [kFirst, kEnd), which have been taken on their
  // own columns. Each column's operations involve that column alone, so the columns
  // are shared out over a team in slices, each slice going through every part below.
  void Rest(std::int32_t kFirst, std::int32_t kEnd, Ranges cols) {
    const std::int32_t steps = kEnd - kFirst;
    if (steps <= 0) return;
    const std::int32_t base = kFirst - panelStart_;
    pivots_.assign(r_.pivotRow.begin() + kFirst, r_.pivotRow.begin() + kEnd);
    // G(s, t): the multiplier that the pivot row of step s met at step t.
    for (std::int32_t s = 0; s < steps; ++s)
      for (std::int32_t t = 0; t < steps; ++t)
        g_[static_cast<std::size_t>(s * steps + t)] =
            s == t ? 0.0 : F(pivots_[static_cast<std::size_t>(s)], base + t);
    others_.clear();
    for (std::int32_t i = 0; i < n_; ++i) {
      if (IsPivot(i)) continue;
      double* dst = packed_.get() + others_.size() * static_cast<std::size_t>(steps);
      for (std::int32_t s = 0; s < steps; ++s) dst[s] = F(i, base + s);
      others_.push_back(i);
    }

    std::int32_t width = 0;
    for (const auto& r : cols.range) width += std::max(0, r[1] - r[0]);
    const double work = static_cast<double>(width) * steps * (static_cast<double>(n_) + steps);
    const int threads = ThreadsFor(work, (width + kSlice - 1) / kSlice);
    if (threads <= 1) {
      Columns(cols, steps, base);
      return;
    }
    // Slices of whole tiles, a few per thread, taken as the threads come free.
    const std::int32_t slice =
        std::max<std::int32_t>(kSlice, (width + 3 * threads - 1) / (3 * threads) + 7) / 8 * 8;
    std::vector<std::array<std::int32_t, 2>> slices;
    for (const auto& r : cols.range)
      for (std::int32_t j = r[0]; j < r[1]; j += slice) slices.push_back({j, std::min(r[1], j + slice)});
    std::atomic<std::size_t> next{0};
    RunTeam(threads, [&](int, int) {
      for (std::size_t q = next.fetch_add(1); q < slices.size(); q = next.fetch_add(1))
        Columns(Ranges{{{slices[q][0], slices[q][1]}, {0, 0}}}, steps, base);
    });
  }

  // The pivot row of step s meets steps before s as an ordinary row, then is the
  // pivot row (V keeps it as the other rows meet it) and is divided by its pivot,
  // then meets the later steps as an ordinary row again; every other row takes all
  // these steps at once, in step order.
  void Columns(const Ranges& cols, std::int32_t steps, std::int32_t base) {
    for (std::int32_t s = 0; s < steps; ++s) {
      const double* pr = row(pivots_[static_cast<std::size_t>(s)]);
      double* vs = V(s);
      for (const auto& r : cols.range)
        for (std::int32_t j = r[0]; j < r[1]; ++j) vs[j] = pr[j];
    }
    Lower(cols, 0, steps, steps);
    for (std::int32_t s = 0; s < steps; ++s) {
      double* pr = row(pivots_[static_cast<std::size_t>(s)]);
      const double* vs = V(s);
      const double d = d_[static_cast<std::size_t>(base + s)];
      for (const auto& r : cols.range) DivideInto(pr + r[0], vs + r[0], d, r[1] - r[0]);
    }
    Upper(cols, 0, steps, steps);
    const auto m = static_cast<std::int32_t>(others_.size());
    if (m == 0) return;
    for (const auto& r : cols.range) {
      if (r[1] <= r[0]) continue;
      OrderedUpdateSerial(Accumulate::Subtract, {m, r[1] - r[0], steps}, packed_.get(), steps,
                          v_.get() + r[0], n_, w_ + r[0], n_, others_.data());
    }
  }

  bool IsPivot(std::int32_t i) const {
    for (std::int32_t p : pivots_)
      if (p == i) return true;
    return false;
  }

  double* V(std::int32_t s) { return v_.get() + static_cast<std::ptrdiff_t>(s) * n_; }

  // On the given columns: c(rows r0..r1) -= G(rows, t0..t1) * V(t0..t1), in t order.
  void Outside(const Ranges& cols, std::int32_t r0, std::int32_t r1, std::int32_t t0, std::int32_t t1,
               std::int32_t steps, double* c, const std::int32_t* cRows) {
    if (r1 <= r0 || t1 <= t0) return;
    const double* a = g_.data() + static_cast<std::ptrdiff_t>(r0) * steps + t0;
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
  void Lower(const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
    if (s1 - s0 <= 1) return;
    if (s1 - s0 <= kTriangleLeaf) {
      for (std::int32_t s = s0 + 1; s < s1; ++s) {
        double* vs = V(s);
        for (std::int32_t t = s0; t < s; ++t) {
          const double f = g_[static_cast<std::size_t>(s * steps + t)];
          for (const auto& r : cols.range) SubtractMultiple(vs + r[0], V(t) + r[0], f, r[1] - r[0]);
        }
      }
      return;
    }
    const std::int32_t h = s0 + (s1 - s0) / 2;
    Lower(cols, s0, h, steps);
    Outside(cols, h, s1, s0, h, steps, v_.get(), nullptr);
    Lower(cols, h, s1, steps);
  }

  // The divided pivot row of step s, for s in [s0, s1), takes steps t in (s, s1) in
  // turn (the later ones follow).
  void Upper(const Ranges& cols, std::int32_t s0, std::int32_t s1, std::int32_t steps) {
    if (s1 - s0 <= 1) return;
    if (s1 - s0 <= kTriangleLeaf) {
      for (std::int32_t s = s0; s + 1 < s1; ++s) {
        double* pr = row(pivots_[static_cast<std::size_t>(s)]);
        for (std::int32_t t = s + 1; t < s1; ++t) {
          const double f = g_[static_cast<std::size_t>(s * steps + t)];
          for (const auto& r : cols.range) SubtractMultiple(pr + r[0], V(t) + r[0], f, r[1] - r[0]);
        }
      }
      return;
    }
    const std::int32_t h = s0 + (s1 - s0) / 2;
    Upper(cols, s0, h, steps);
    Outside(cols, s0, h, h, s1, steps, w_, pivots_.data());
    Upper(cols, h, s1, steps);
  }

  double* w_;
  std::int32_t n_;
  PivotRows rows_;
  std::int32_t panel_ = 0;
  std::int32_t panelStart_ = 0;
  GaussJordanOutcome r_;
  std::vector<char> used_;
  std::unique_ptr<double[]> f_;
  std::unique_ptr<double[]> v_;
  std::vector<double> d_;
  std::vector<std::int32_t> others_;
  std::vector<std::int32_t> pivots_;
  std::vector<double> g_;
  std::unique_ptr<double[]> packed_;
};

}  // namespace

GaussJordanOutcome GaussJordanInPlace(double* w, std::int32_t n, PivotRows rows) {
  return Eliminator(w, n, rows).Run();
}

}  // namespace mxb
