// The eigen routines written straight from the method, step after step, with every
// matrix formed in full: the reflection matrix of each Householder step is built and
// multiplied as a dense matrix, the Gram-Schmidt factors are kept whole, rows and
// columns are taken out of the active matrix by copying the rest together. Nothing
// here is shared with the fast routines; the two writings must agree to the bit.
#include "reference/EigenReference.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "numeric/Random.h"

namespace mxb::reference {

namespace {

using Index = std::int32_t;

// term(first) + term(first + 1) + ... + term(last), added one at a time onto 0.0 in
// that order (nothing when last < first).
template <typename Term>
double SumFromLeft(Index first, Index last, Term term) {
  double total = 0.0;
  for (Index l = first; l <= last; ++l) total += term(l);
  return total;
}

// ---------------------------------------------------------------- the reduction

// Does column k have a nonzero entry below its subdiagonal? (A NaN counts as one.)
bool NeedsReflection(const Matrix& w, Index k) {
  for (Index i = k + 2; i <= w.rows(); ++i) {
    if (w(i, k) != 0.0) return true;
  }
  return false;
}

// The reflection matrix of column k: the identity on rows and columns 1 .. k, zero
// across, and I - 2 u u' / (u' u) on the trailing block, u being the column's part
// from the subdiagonal down with its length added to the first component (no sign
// choice). Column k itself is left as it was.
Matrix ReflectionOf(Matrix& w, Index k) {
  const Index n = w.rows();
  Matrix p(n, n);
  for (Index i = 1; i <= k; ++i) p(i, i) = 1.0;

  const double kept = w(k + 1, k);
  const double below = SumFromLeft(k + 2, n, [&](Index l) { return w(l, k) * w(l, k); });
  const double lengthSquared = w(k + 1, k) * w(k + 1, k) + below;
  w(k + 1, k) = w(k + 1, k) + std::sqrt(lengthSquared);
  const double uu = w(k + 1, k) * w(k + 1, k) + below;
  const double f = -2.0 / uu;

  for (Index row = k + 1; row <= n; ++row) {
    const double u = w(row, k);
    p(row, row) = f * u * u + 1.0;
    for (Index col = row + 1; col <= n; ++col) {
      const double upper = f * u * w(col, k);
      p(row, col) = upper;
      p(col, row) = upper;
    }
  }
  w(k + 1, k) = kept;
  return p;
}

// W <- (P W) P for the reflection P of column k. The left product is wanted in
// column k only at the subdiagonal, where it runs over all of P's row (its leading
// zeros too); the rest of that column becomes 0, the rows above k + 1 pass as they
// are, and the trailing block and both sides' sums run over the block alone.
void Reflect(Matrix& w, Index k) {
  const Index n = w.rows();
  const Matrix p = ReflectionOf(w, k);

  Matrix left(n, n);
  for (Index row = 1; row <= n; ++row) {
    for (Index col = k; col <= n; ++col) {
      if (row <= k) {
        left(row, col) = w(row, col);
      } else if (col == k) {
        left(row, col) = row == k + 1
                             ? SumFromLeft(1, n, [&](Index l) { return p(k + 1, l) * w(l, k); })
                             : 0.0;
      } else {
        left(row, col) = SumFromLeft(k + 1, n, [&](Index l) { return p(row, l) * w(l, col); });
      }
    }
  }

  for (Index row = 1; row <= n; ++row) {
    w(row, k) = left(row, k);
    for (Index col = k + 1; col <= n; ++col) {
      w(row, col) = SumFromLeft(k + 1, n, [&](Index l) { return left(row, l) * p(l, col); });
    }
  }
}

// ---------------------------------------------------------------- the QR cycles

// The search on the reduced matrix: the active part shrinks as eigenvalues are taken.
class Search {
 public:
  Search(Matrix reduced, EigenvalueSearch& result)
      : h_(std::move(reduced)),
        total_(h_.rows()),
        active_(h_.rows()),
        result_(result),
        change_(static_cast<std::size_t>(total_) + 1, 0.0) {
    origin_.push_back(0.0);
    for (Index i = 1; i <= total_; ++i) origin_.push_back(static_cast<double>(i));
  }

  // Returns how many rows are left unreported.
  Index Run(double bound, std::int32_t limit, double criterion) {
    if (total_ == 0) return 0;
    for (std::int32_t cycle = 1;; ++cycle) {
      result_.cycles = cycle;
      OneCycle();
      if (const std::optional<Index> left = Deflate(bound)) return *left;
      if (cycle > limit) return active_;
      ShiftIfSettling(criterion);
      if (cycle >= limit) return active_;
    }
  }

 private:
  double& Change(Index i) { return change_[static_cast<std::size_t>(i)]; }
  double& Accumulator(Index slot) { return result_.eigenvalues(slot, 1); }

  // Factor the active matrix as Q R by classical Gram-Schmidt, then replace it by
  // R Q, and note how far each diagonal entry moved.
  void OneCycle() {
    const Index n = active_;
    Matrix q(n, n);   // unnormalised columns
    Matrix qn(n, n);  // the same, of unit length
    Matrix r(n, n);
    for (Index i = 1; i <= n; ++i) {
      const Index depth = std::min(i + 1, n);
      for (Index l = 1; l <= depth; ++l) q(l, i) = h_(l, i);
      // Each earlier column is taken out in turn, measured against H's own column i.
      for (Index j = 1; j < i; ++j) {
        const double norm2 = SumFromLeft(1, j + 1, [&](Index l) { return q(l, j) * q(l, j); });
        const double dot = SumFromLeft(1, j + 1, [&](Index l) { return q(l, j) * h_(l, i); });
        if (norm2 != 0.0 && dot != 0.0) {
          const double factor = dot / norm2;
          for (Index l = 1; l <= j + 1; ++l) q(l, i) -= factor * q(l, j);
        }
        r(j, i) = norm2 == 0.0 ? 0.0 : dot / std::sqrt(norm2);
      }
      const double length =
          std::sqrt(SumFromLeft(1, depth, [&](Index l) { return q(l, i) * q(l, i); }));
      r(i, i) = length;
      for (Index l = 1; l <= depth; ++l) qn(l, i) = length == 0.0 ? 0.0 : q(l, i) / length;
    }

    std::vector<double> before(static_cast<std::size_t>(n) + 1);
    for (Index i = 1; i <= n; ++i) before[static_cast<std::size_t>(i)] = h_(i, i);
    // Only the Hessenberg part is written; R is upper triangular and Qn Hessenberg.
    for (Index i = 1; i <= n; ++i) {
      for (Index j = std::max<Index>(1, i - 1); j <= n; ++j) {
        const Index last = std::min(j + 1, n);
        h_(i, j) = SumFromLeft(i, last, [&](Index l) { return r(i, l) * qn(l, j); });
      }
    }
    for (Index i = 1; i <= n; ++i) Change(i) = std::fabs(h_(i, i) - before[static_cast<std::size_t>(i)]);
  }

  bool Settled(Index i, double bound) { return Change(i) <= bound; }
  // The subdiagonal entry left of row i; a first row has none and counts as 0.
  double Sub(Index i) const { return i > 1 ? std::fabs(h_(i, i - 1)) : 0.0; }

  // Row i's diagonal entry, on top of the shifts its slot gathered, is the next
  // eigenvalue; its slot is the first unused one.
  void Report(Index i) {
    const Index slot = total_ - active_ + 1;
    Accumulator(slot) = h_(i, i) + Accumulator(slot);
    result_.positions(slot, 1) = origin_[static_cast<std::size_t>(i)];
  }

  // Takes row and column i out of the active matrix, closing the gap.
  void Cut(Index i) {
    const Index n = active_;
    const auto from = [i](Index x) { return x < i ? x : x + 1; };
    for (Index row = 1; row < n; ++row) {
      for (Index col = 1; col < n; ++col) h_(row, col) = h_(from(row), from(col));
    }
    origin_.erase(origin_.begin() + i);
    change_.erase(change_.begin() + i);
    --active_;
  }

  // The last row left: reported when its last change is within the bound.
  Index LastRow(double bound) {
    if (!Settled(1, bound)) return 1;
    Accumulator(total_) = h_(1, 1) + Accumulator(total_);
    result_.positions(total_, 1) = origin_[1];
    return 0;
  }

  // Takes what has settled: from the bottom as long as it goes on settling, then
  // inside from the bottom up, then the first row once. The rows left when the
  // search is over; nothing while it goes on.
  std::optional<Index> Deflate(double bound) {
    while (Settled(active_, bound) && Sub(active_) <= bound) {
      Report(active_);
      --active_;
      if (active_ == 0) return 0;
      if (active_ == 1) return LastRow(bound);
    }
    for (Index l = active_ - 1; l > 1; --l) {
      const bool alone = Settled(l, bound) && Sub(l + 1) <= bound && Sub(l) <= bound;
      if (!alone) continue;
      Report(l);
      Cut(l);
    }
    if (active_ == 1) return LastRow(bound);
    if (Settled(1, bound) && Sub(2) <= bound) {
      Report(1);
      Cut(1);
      if (active_ == 1) return LastRow(bound);
    }
    return std::nullopt;
  }

  // The entry that moved least (the last of equals) becomes the shift when it moved
  // little enough; every slot still waiting gathers it.
  void ShiftIfSettling(double criterion) {
    Index at = 1;
    for (Index i = 2; i <= active_; ++i) {
      if (Change(i) <= Change(at)) at = i;
    }
    if (!(Change(at) <= criterion)) return;
    const double shift = h_(at, at);
    for (Index i = 1; i <= active_; ++i) {
      h_(i, i) -= shift;
      Accumulator(total_ + 1 - i) += shift;
    }
  }

  Matrix h_;
  Index total_;
  Index active_;
  EigenvalueSearch& result_;
  std::vector<double> change_;  // from index 1, for the active rows
  std::vector<double> origin_;  // each active row's number in the reduced matrix
};

// ---------------------------------------------------------------- inverse iteration

// M = A - sigma I overwritten by its factors with partial pivoting (the upper row on
// ties), the unit lower one below the diagonal. The row order, as rows of M from
// index 1, or nothing when M is singular.
std::optional<std::vector<Index>> Factorise(Matrix& m) {
  const Index n = m.rows();
  std::vector<Index> order(static_cast<std::size_t>(n) + 1);
  for (Index i = 0; i <= n; ++i) order[static_cast<std::size_t>(i)] = i;
  for (Index j = 1; j <= n; ++j) {
    Index pivot = j;
    for (Index i = j + 1; i <= n; ++i) {
      if (std::fabs(m(i, j)) > std::fabs(m(pivot, j))) pivot = i;
    }
    if (std::fabs(m(pivot, j)) == 0.0) return std::nullopt;
    if (pivot != j) {
      std::swap_ranges(&m(j, 1), &m(j, 1) + n, &m(pivot, 1));
      std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(pivot)]);
    }
    for (Index i = j + 1; i <= n; ++i) {
      const double multiplier = m(i, j) / m(j, j);
      m(i, j) = multiplier;
      for (Index col = j + 1; col <= n; ++col) m(i, col) -= multiplier * m(j, col);
    }
  }
  if (m(n, n) == 0.0) return std::nullopt;
  return order;
}

// One solve of the factored system for the iterate v (from index 1), then v made
// of unit length.
void SolveAndNormalise(const Matrix& lu, const std::vector<Index>& order,
                       std::vector<double>& v) {
  const Index n = lu.rows();
  const std::vector<double> old = v;
  for (Index i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = old[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
  const auto at = [&v](Index i) -> double& { return v[static_cast<std::size_t>(i)]; };
  for (Index i = 1; i <= n; ++i) {
    at(i) -= SumFromLeft(1, i - 1, [&](Index j) { return lu(i, j) * at(j); });
  }
  for (Index i = n; i >= 1; --i) {
    at(i) = (at(i) - SumFromLeft(i + 1, n, [&](Index j) { return lu(i, j) * at(j); })) / lu(i, i);
  }
  const double length = std::sqrt(SumFromLeft(1, n, [&](Index i) { return at(i) * at(i); }));
  for (Index i = 1; i <= n; ++i) at(i) /= length;
}

// Did some component's size move by more than the bound? Stops at the first that did.
bool StillMoving(const std::vector<double>& now, const std::vector<double>& before,
                 double bound) {
  const auto moved = [bound](double x, double y) {
    return std::fabs(std::fabs(x) - std::fabs(y)) > bound;
  };
  return !std::equal(now.begin() + 1, now.end(), before.begin() + 1,
                     [&moved](double x, double y) { return !moved(x, y); });
}

}  // namespace

Matrix ReduceToHessenberg(const Matrix& a) {
  Matrix w = a;
  for (Index k = 1; k + 2 <= w.rows(); ++k) {
    if (NeedsReflection(w, k)) Reflect(w, k);
  }
  return w;
}

EigenvalueSearch FindEigenvalues(const Matrix& a, double errorBound, std::int32_t cycleLimit,
                                 double shiftCriterion) {
  const Index n = a.rows();
  EigenvalueSearch result{.order = n, .eigenvalues = Matrix(n, 1), .positions = Matrix(n, 1)};
  Search search(reference::ReduceToHessenberg(a), result);
  result.foundCount = n - search.Run(errorBound, cycleLimit, shiftCriterion);
  return result;
}

EigenvectorSearch InverseIteration(const Matrix& a, const EigenvalueSearch& found,
                                   double errorBound, std::int32_t cycleLimit,
                                   double additionalShift, std::span<const std::uint32_t> seeds) {
  const Index n = a.rows();
  EigenvectorSearch result{.vectors = Matrix(n, found.foundCount),
                           .statuses = Matrix(found.foundCount, 1),
                           .solves = {}};
  for (Index k = 1; k <= found.foundCount; ++k) {
    const double lambda = found.eigenvalues(k, 1);
    const auto position = static_cast<Index>(std::lround(found.positions(k, 1)));

    std::vector<double> v(static_cast<std::size_t>(n) + 1, 0.0);
    UniformRandom draw(seeds[static_cast<std::size_t>(k) - 1]);
    for (Index i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = 0.5 - static_cast<double>(draw.Next());

    // Beside the eigenvalue, away from A's diagonal entry at its position.
    const bool above = a(position, position) - lambda >= 0.0;
    const double sigma = above ? lambda - additionalShift : lambda + additionalShift;
    Matrix lu = a;
    for (Index i = 1; i <= n; ++i) lu(i, i) -= sigma;

    double status = static_cast<double>(VectorStatus::Singular);
    std::int32_t made = 0;
    if (const auto order = Factorise(lu)) {
      bool moving = true;
      while (moving) {
        const std::vector<double> before = v;
        SolveAndNormalise(lu, *order, v);
        ++made;
        moving = StillMoving(v, before, errorBound);
        if (made >= cycleLimit) break;
      }
      status = moving ? static_cast<double>(VectorStatus::NotConverged)
                      : static_cast<double>(VectorStatus::Converged);
      if (!moving) ++result.convergedCount;
    }
    result.solves.push_back(made);
    result.statuses(k, 1) = status;
    for (Index i = 1; i <= n; ++i) result.vectors(i, k) = v[static_cast<std::size_t>(i)];
  }
  return result;
}

}  // namespace mxb::reference
