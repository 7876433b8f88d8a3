// The eigen routines as first written: every loop in the order of its formulas, the
// reflection matrix formed and applied by dense products, the Gram-Schmidt projections
// computed twice. The fast routines of numeric/Eigen must give exactly these bits.
#include "reference/EigenReference.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/Progress.h"
#include "numeric/Random.h"

namespace mxb::reference {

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

// One Householder step on column k of w (which needs work). p and t are n by n
// scratch; nothing of them is read before this step writes it.
void ReduceColumn(Matrix& w, Matrix& p, Matrix& t, std::int32_t k) {
  const std::int32_t n = w.rows();

  const double a = w(k + 1, k);
  std::fill(p.data(), p.data() + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  for (std::int32_t i = 1; i <= k; ++i) p(i, i) = 1.0;

  double s = 0.0;
  for (std::int32_t j = k + 2; j <= n; ++j) s = s + w(j, k) * w(j, k);
  double q = w(k + 1, k) * w(k + 1, k) + s;
  // No sign choice: the root is added whatever the sign of the entry.
  w(k + 1, k) = w(k + 1, k) + std::sqrt(q);

  q = w(k + 1, k) * w(k + 1, k) + s;
  const double f = -2.0 / q;
  for (std::int32_t i = k + 1; i <= n; ++i) {
    p(i, i) = f * w(i, k) * w(i, k) + 1.0;
    for (std::int32_t j = i + 1; j <= n; ++j) {
      p(i, j) = f * w(i, k) * w(j, k);
      p(j, i) = p(i, j);
    }
  }
  w(k + 1, k) = a;

  // Left product P W into t; the rows above k + 1 pass unchanged and only the
  // subdiagonal entry of column k is computed, the rest of that column is 0.
  for (std::int32_t i = 1; i <= k; ++i) {
    for (std::int32_t j = k; j <= n; ++j) t(i, j) = w(i, j);
  }
  for (std::int32_t i = k + 1; i <= n; ++i) t(i, k) = 0.0;
  for (std::int32_t l = 1; l <= n; ++l) t(k + 1, k) = t(k + 1, k) + p(k + 1, l) * w(l, k);
  for (std::int32_t i = k + 1; i <= n; ++i) {
    for (std::int32_t j = k + 1; j <= n; ++j) {
      double sum = 0.0;
      for (std::int32_t l = k + 1; l <= n; ++l) sum = sum + p(i, l) * w(l, j);
      t(i, j) = sum;
    }
  }
  for (std::int32_t i = 1; i <= n; ++i) w(i, k) = t(i, k);

  // Right product (P W) P; columns before k are untouched.
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = k + 1; j <= n; ++j) {
      double sum = 0.0;
      for (std::int32_t l = k + 1; l <= n; ++l) sum = sum + t(i, l) * p(l, j);
      w(i, j) = sum;
    }
  }
}

// The active matrix of the QR cycles with what the deflations need.
class Cycles {
 public:
  Cycles(Matrix w, EigenvalueSearch& out)
      : w_(std::move(w)),
        q_(w_.rows(), w_.rows()),
        qn_(w_.rows(), w_.rows()),
        r_(w_.rows(), w_.rows()),
        oldDiagonal_(w_.rows()),
        change_(w_.rows()),
        index_(w_.rows()),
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
      ReportProgress(c, cycles);
      c = c + 1;
      out_.cycles = c;
      Factor();
      for (std::int32_t i = 1; i <= n_; ++i) oldDiagonal_(i) = w_(i, i);
      MultiplyRQ();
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

  // Classical Gram-Schmidt on the active Hessenberg matrix: each column is
  // projected against the unnormalised earlier columns of Q, using the column of W
  // itself, and only the rows where a Hessenberg column can be nonzero take part.
  void Factor() {
    for (std::int32_t i = 1; i <= n_; ++i) {
      const std::int32_t d = i < n_ ? i + 1 : n_;
      for (std::int32_t l = 1; l <= d; ++l) q_(l, i) = w_(l, i);
      for (std::int32_t j = 1; j <= i - 1; ++j) {
        double s1 = 0.0;
        double s2 = 0.0;
        Projections(i, j, s1, s2);
        if (s1 != 0.0 && s2 != 0.0) {
          const double ratio = s2 / s1;
          for (std::int32_t l = 1; l <= j + 1; ++l) q_(l, i) = q_(l, i) - ratio * q_(l, j);
        }
      }
      for (std::int32_t j = 1; j <= i - 1; ++j) {
        double s1 = 0.0;
        double s2 = 0.0;
        Projections(i, j, s1, s2);
        r_(j, i) = s1 == 0.0 ? 0.0 : s2 / std::sqrt(s1);
      }
      double squares = 0.0;
      for (std::int32_t l = 1; l <= d; ++l) squares = squares + q_(l, i) * q_(l, i);
      const double nu = std::sqrt(squares);
      for (std::int32_t l = 1; l <= d; ++l) qn_(l, i) = nu == 0.0 ? 0.0 : q_(l, i) / nu;
      r_(i, i) = nu;
    }
  }

  // s1 = |Q(., j)|^2 and s2 = Q(., j) . W(., i) over rows 1 .. j + 1.
  void Projections(std::int32_t i, std::int32_t j, double& s1, double& s2) const {
    for (std::int32_t l = 1; l <= j + 1; ++l) {
      s1 = s1 + q_(l, j) * q_(l, j);
      s2 = s2 + q_(l, j) * w_(l, i);
    }
  }

  // W = R Qn, written only where a Hessenberg matrix can be nonzero.
  void MultiplyRQ() {
    for (std::int32_t i = 1; i <= n_; ++i) {
      for (std::int32_t j = std::max(i - 1, 1); j <= n_; ++j) {
        const std::int32_t m = j == n_ ? n_ : j + 1;
        double sum = 0.0;
        for (std::int32_t l = i; l <= m; ++l) sum = sum + r_(i, l) * qn_(l, j);
        w_(i, j) = sum;
      }
    }
  }

  Matrix w_;
  Matrix q_;
  Matrix qn_;
  Matrix r_;
  List<double> oldDiagonal_;
  List<double> change_;
  List<double> index_;  // row numbers before any deflation, as floats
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
      for (std::int32_t l = j + 1; l <= n; ++l) w(i, l) = w(i, l) - f * w(j, l);
    }
  }
  return w(n, n) != 0.0;
}

}  // namespace

Matrix ReduceToHessenberg(const Matrix& a) {
  Matrix w = a;
  const std::int32_t n = w.rows();
  if (n < 3) return w;
  Matrix p(n, n);
  Matrix t(n, n);
  for (std::int32_t k = 1; k <= n - 2; ++k) {
    bool needsWork = false;
    for (std::int32_t i = k + 2; i <= n; ++i) {
      if (w(i, k) != 0.0) {
        needsWork = true;
        break;
      }
    }
    if (needsWork) ReduceColumn(w, p, t, k);
    ReportProgress(k, n - 2);
  }
  return w;
}

EigenvalueSearch FindEigenvalues(const Matrix& a, double errorBound, std::int32_t cycleLimit,
                                 double shiftCriterion) {
  EigenvalueSearch out;
  out.order = a.rows();
  out.eigenvalues = Matrix(out.order, 1);
  out.positions = Matrix(out.order, 1);
  // The reduction takes n^4 steps and the cycles about n^3 each: for the orders
  // where it matters, the reduction is most of the time.
  Matrix reduced;
  {
    const ProgressPhase phase(0.0, 0.7);
    reduced = reference::ReduceToHessenberg(a);
  }
  const ProgressPhase phase(0.7, 1.0);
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

  const std::int64_t solves = std::max<std::int64_t>(cycleLimit, 1);  // at most, per vector
  List<std::int32_t> permutation(n);
  List<double> previous(n);
  List<double> x(n);
  for (std::int32_t k = 1; k <= count; ++k) {
    const double lambda = found.eigenvalues(k, 1);
    const auto p = static_cast<std::int32_t>(std::nearbyint(found.positions(k, 1)));

    UniformRandom random(seeds[static_cast<std::size_t>(k - 1)]);
    for (std::int32_t i = 1; i <= n; ++i) {
      x(i) = 0.5 - static_cast<double>(random.Next());
    }

    // The shift lies beside the eigenvalue, on the side away from A(p, p), so that
    // the shifted matrix is not exactly singular where the eigenvalue is exact.
    Matrix w = a;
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
        ReportProgress((k - 1) * solves + c, count * solves);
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
      if (notConverged == 0) out.convergedCount = out.convergedCount + 1;
    }
  }
  return out;
}

}  // namespace mxb::reference
