#include "numeric/RowElimination.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"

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

  // Columns [j0, j1) take steps [s0, s1), which have been taken on their own columns:
  // the pivot rows of those steps by a triangular solve, the rows below at once.
  void Bring(std::int32_t s0, std::int32_t s1, std::int32_t j0, std::int32_t j1) {
    if (s1 <= s0 || j1 <= j0) return;
    Triangle(s0, s1, j0, j1);
    Apply(s0, s1, s1, m_, j0, j1);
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
