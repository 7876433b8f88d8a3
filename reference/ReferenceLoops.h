#pragma once

// The plain loops the fast routines must match bit for bit: every entry's sum in the
// written order, one rounded operation at a time, the same pivots and exchanges. They
// are the routines as first written, kept here as the measure of the fast ones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/Adjoint.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/Matrix.h"
#include "numeric/Progress.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"

namespace mxb::reference {

// The row from k to last whose entry in column k is largest in size (the upper one of
// equals), and that size; the rows are compared from the top down.
struct Pivot {
  std::int32_t row;
  double size;
};
inline Pivot LargestInColumn(const Matrix& w, std::int32_t k, std::int32_t last) {
  Pivot best{k, std::fabs(w(k, k))};
  for (std::int32_t i = k + 1; i <= last; ++i) {
    const double size = std::fabs(w(i, k));
    if (size > best.size) best = {i, size};
  }
  return best;
}

inline Matrix Product(const Matrix& a, const Matrix& b) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  const std::int32_t p = b.cols();
  Matrix r(m, p);
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= p; ++j) {
      double& e = r(i, j);
      e = 0.0;
      for (std::int32_t k = 1; k <= n; ++k) e = e + a(i, k) * b(k, j);
    }
    ReportProgress(i, m);
  }
  return r;
}

inline DeterminantResult Determinant(const Matrix& a) {
  Matrix w = a;
  const std::int32_t n = a.rows();
  std::int32_t exchanges = 0;

  for (std::int32_t k = 1; k <= n - 1; ++k) {
    const auto [p, g] = LargestInColumn(w, k, n);
    if (g == 0.0) break;
    if (p != k) {
      ++exchanges;
      // Columns left of k play no further part and are not exchanged.
      for (std::int32_t j = k; j <= n; ++j) std::swap(w(k, j), w(p, j));
    }
    for (std::int32_t i = k + 1; i <= n; ++i) {
      const double f = w(i, k) / w(k, k);
      for (std::int32_t j = k + 1; j <= n; ++j) w(i, j) = w(i, j) - f * w(k, j);
    }
  }

  double det = 1.0;
  for (std::int32_t i = 1; i <= n; ++i) det = det * w(i, i);
  det = std::pow(-1.0, exchanges) * det;
  return {det, exchanges};
}

inline LUFactorsResult LUFactors(const Matrix& a, bool pivoting) {
  LUFactorsResult r;
  r.U = a;
  Matrix& u = r.U;
  const std::int32_t m = u.rows();
  const std::int32_t n = u.cols();
  r.steps = std::min(m, n);
  // map(i): the row of a that stands in row i.
  r.map = Matrix(m, 1);
  for (std::int32_t i = 1; i <= m; ++i) r.map(i, 1) = i;

  for (std::int32_t k = 1; k <= r.steps; ++k) {
    double g = std::fabs(u(k, k));
    if (!pivoting && g == 0.0) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        if (u(i, k) != 0.0) return r;  // factored stays false
      }
    }
    std::int32_t p = k;
    if (pivoting) {
      const Pivot largest = LargestInColumn(u, k, m);
      p = largest.row;
      g = largest.size;
    }
    if (g == 0.0) continue;  // nothing to eliminate below a zero column
    if (p != k) {
      ++r.rowExchanges;
      for (std::int32_t j = 1; j <= n; ++j) std::swap(u(k, j), u(p, j));
      std::swap(r.map(k, 1), r.map(p, 1));
    }
    for (std::int32_t i = k + 1; i <= m; ++i) {
      const double f = u(i, k) / u(k, k);
      u(i, k) = f;
      for (std::int32_t j = k + 1; j <= n; ++j) u(i, j) = u(i, j) - f * u(k, j);
    }
  }

  // The multipliers of the steps made move into L, below its unit diagonal, and
  // leave zeros behind in U.
  r.L = Matrix(m, m);
  for (std::int32_t j = 1; j <= m; ++j) {
    r.L(j, j) = 1.0;
    if (j > r.steps) continue;
    for (std::int32_t i = j + 1; i <= m; ++i) std::swap(r.L(i, j), u(i, j));
  }
  r.factored = true;
  return r;
}

inline InverseResult Inverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix w = a;
  InverseResult r;
  r.rowStep.assign(static_cast<std::size_t>(n) + 1, 0);
  r.stepRow.assign(static_cast<std::size_t>(n) + 1, 0);
  auto& rowStep = r.rowStep;
  auto& stepRow = r.stepRow;

  for (std::int32_t k = 1; k <= n; ++k) {
    double g = 0.0;
    std::int32_t p = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (rowStep[i] != 0) continue;
      if (std::fabs(w(i, k)) > g) {
        g = std::fabs(w(i, k));
        p = i;
      }
    }
    if (g == 0.0) return r;

    const double d = w(p, k);
    rowStep[p] = k;
    stepRow[k] = p;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == p) continue;
      const double f = w(i, k) / d;
      for (std::int32_t j = 1; j <= n; ++j) {
        if (j != k) w(i, j) = w(i, j) - f * w(p, j);
      }
      w(i, k) = -f;
    }
    for (std::int32_t j = 1; j <= n; ++j) w(p, j) = w(p, j) / d;
    w(p, k) = 1.0 / d;
    ReportProgress(k, n);
  }

  // w holds the inverse with its rows and columns in pivot order.
  Matrix inv(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) inv(i, j) = w(stepRow[i], rowStep[j]);
  }
  r.inverse = std::move(inv);
  return r;
}

inline Matrix AdjointByCofactors(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix adj(n, n);
  if (n == 1) {
    adj(1, 1) = std::pow(-1.0, 2) * 1.0;
    return adj;
  }
  Matrix minor(n - 1, n - 1);
  for (std::int32_t I = 1; I <= n; ++I) {
    for (std::int32_t J = 1; J <= n; ++J) {
      for (std::int32_t i = 1; i <= n - 1; ++i) {
        const std::int32_t si = i < I ? i : i + 1;
        for (std::int32_t j = 1; j <= n - 1; ++j) {
          const std::int32_t sj = j < J ? j : j + 1;
          minor(i, j) = a(si, sj);
        }
      }
      // Each minor is its share of the whole, whatever its elimination reports.
      const std::int64_t done = static_cast<std::int64_t>(I - 1) * n + (J - 1);
      double d = 0.0;
      {
        ProgressPhase phase(static_cast<double>(done) / (static_cast<double>(n) * n),
                            static_cast<double>(done + 1) / (static_cast<double>(n) * n));
        d = reference::Determinant(minor).value;
      }
      ReportProgress(done + 1, static_cast<std::int64_t>(n) * n);
      // The cofactor of a(I, J) goes to row J, column I.
      adj(J, I) = std::pow(-1.0, I + J) * d;
    }
  }
  return adj;
}

inline AdjointByInverseResult AdjointByInverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  AdjointByInverseResult r;
  std::int32_t exchanges = 0;
  double e = 1.0;
  Matrix w = a;
  // order[i]: the row of a that now stands in row i; column[] its inverse.
  std::vector<std::int32_t> order(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::int32_t> column(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t i = 1; i <= n; ++i) order[i] = i;

  for (std::int32_t k = 1; k <= n; ++k) {
    const auto [p, g] = LargestInColumn(w, k, n);
    if (g == 0.0) {
      r.pivotProduct = e;
      r.rowExchanges = exchanges;
      return r;
    }
    if (p != k) {
      for (std::int32_t j = 1; j <= n; ++j) std::swap(w(k, j), w(p, j));
      std::swap(order[k], order[p]);
      ++exchanges;
    }
    const double d = w(k, k);
    e = e * d;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double f = w(i, k) / d;
      for (std::int32_t j = 1; j <= n; ++j) {
        if (j != k) w(i, j) = w(i, j) - f * w(k, j);
      }
      w(i, k) = -f;
    }
    for (std::int32_t j = 1; j <= n; ++j) w(k, j) = w(k, j) / d;
    w(k, k) = 1.0 / d;
    ReportProgress(k, n);
  }

  for (std::int32_t i = 1; i <= n; ++i) column[order[i]] = i;
  const double s = std::pow(-1.0, exchanges);
  Matrix adj(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) adj(i, j) = s * (e * w(i, column[j]));
  }
  r.adjoint = std::move(adj);
  r.pivotProduct = e;
  r.rowExchanges = exchanges;
  return r;
}

inline QRFactorsResult QRFactors(const Matrix& a) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  QRFactorsResult r;
  r.Q = Matrix(m, n);
  r.R = Matrix(n, n);
  Matrix v(m, n);  // the orthogonal columns before normalisation

  // The squared length of column k of V, summed down the rows.
  const auto squares = [&](std::int32_t k) {
    double s = 0.0;
    for (std::int32_t i = 1; i <= m; ++i) s = s + v(i, k) * v(i, k);
    return s;
  };

  for (std::int32_t j = 1; j <= n; ++j) {
    for (std::int32_t i = 1; i <= m; ++i) v(i, j) = a(i, j);

    for (std::int32_t k = 1; k <= j - 1; ++k) {
      const double s1 = squares(k);
      double s2 = 0.0;
      for (std::int32_t i = 1; i <= m; ++i) s2 = s2 + v(i, k) * a(i, j);
      if (s1 == 0.0) {
        r.failedColumn = j;
        return r;
      }
      if (s2 != 0.0) {
        const double c = s2 / s1;
        for (std::int32_t i = 1; i <= m; ++i) v(i, j) = v(i, j) - c * v(i, k);
      }
    }

    for (std::int32_t k = 1; k <= j - 1; ++k) {
      const double s1 = squares(k);
      double s2 = 0.0;
      for (std::int32_t i = 1; i <= m; ++i) s2 = s2 + a(i, j) * v(i, k);
      r.R(k, j) = 0.0;
      if (s1 == 0.0) {
        r.failedColumn = j;
        return r;
      }
      r.R(k, j) = s2 / std::sqrt(s1);
    }

    const double s1 = squares(j);
    if (s1 == 0.0) {
      r.failedColumn = j;
      return r;
    }
    const double norm = std::sqrt(s1);
    for (std::int32_t i = 1; i <= m; ++i) r.Q(i, j) = v(i, j) / norm;
    r.R(j, j) = norm;
  }
  r.factored = true;
  return r;
}

inline Matrix NormalEquations(const Matrix& s) {
  const std::int32_t m = s.rows();
  const std::int32_t c = s.cols();
  const std::int32_t n = c - 1;
  // Every entry is the sum over k = 1 to m of its products, added from 0 in
  // increasing k, exactly as a loop over k inside each entry would add them; taking
  // k outermost only reads the system row by row, which keeps a tall system in cache.
  Matrix w(n, c);
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const double ski = s(k, i);
      for (std::int32_t j = 1; j <= i; ++j) w(i, j) = w(i, j) + ski * s(k, j);
      w(i, c) = w(i, c) + ski * s(k, c);
    }
    ReportProgress(k, m);
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j) w(j, i) = w(i, j);
  }
  return w;
}

// The sum over j from `from` to `to` of the products of row i of w with x, added from
// 0.0 in increasing j; the matrix's entry is the first factor when `matrixFirst`.
inline double RowTimesColumn(const Matrix& w, std::int32_t i, const Matrix& x, std::int32_t from,
                             std::int32_t to, bool matrixFirst) {
  double sum = 0.0;
  for (std::int32_t j = from; j <= to; ++j) sum = sum + (matrixFirst ? w(i, j) * x(j, 1) : x(j, 1) * w(i, j));
  return sum;
}

// Gaussian elimination with partial pivoting on the n by n + 1 augmented matrix w, a
// column with no nonzero candidate passed over, then back substitution, which at an
// exact zero pivot ends by testing that row's equation with the unknowns found.
inline SystemSolution SolveReduced(Matrix w) {
  const std::int32_t n = w.rows();
  const std::int32_t last = w.cols();
  for (std::int32_t k = 1; k < n; ++k) {
    const Pivot pivot = LargestInColumn(w, k, n);
    if (pivot.size == 0.0) continue;
    for (std::int32_t j = k; pivot.row != k && j <= last; ++j) std::swap(w(pivot.row, j), w(k, j));
    for (std::int32_t i = k + 1; i <= n; ++i) {
      const double f = w(i, k) / w(k, k);
      for (std::int32_t j = k + 1; j <= last; ++j) w(i, j) = w(i, j) - f * w(k, j);
    }
    ReportProgress(k, n - 1);
  }
  SystemSolution r;
  r.x = Matrix(n, 1);
  std::int32_t i = n;
  while (i >= 1) {
    const double known = RowTimesColumn(w, i, r.x, i + 1, n, false);
    if (w(i, i) != 0.0) {
      r.x(i, 1) = (w(i, last) - known) / w(i, i);
      --i;
      continue;
    }
    // x(i) is still 0.0 here, so the sum from i on adds only a zero product first.
    const bool holds = RowTimesColumn(w, i, r.x, i, n, false) == w(i, last);
    r.verdict = holds ? SystemVerdict::Dependent : SystemVerdict::Inconsistent;
    r.failedRow = i;
    break;
  }
  return r;
}

inline SystemSolution SolveAugmented(const Matrix& s) { return SolveReduced(s); }

inline SystemSolution SolveNormalEquations(const Matrix& s) { return SolveReduced(reference::NormalEquations(s)); }

inline SystemSolution SolveByFactors(const Matrix& b, const Matrix& l, const Matrix& u, const Matrix& map) {
  const std::int32_t n = b.rows();
  SystemSolution r;
  r.x = Matrix(n, 1);
  Matrix& y = r.x;
  for (std::int32_t i = 1; i <= n; ++i) y(i, 1) = b(static_cast<std::int32_t>(std::nearbyint(map(i, 1))), 1);
  // Forwards through the unit lower triangle, then upwards through u; a zero pivot
  // tests its row with the forward value still in place.
  for (std::int32_t i = 1; i <= n; ++i) y(i, 1) = y(i, 1) - RowTimesColumn(l, i, y, 1, i - 1, true);
  for (std::int32_t i = n; i >= 1; --i) {
    const double known = RowTimesColumn(u, i, y, i + 1, n, true);
    if (u(i, i) == 0.0) {
      const bool holds = RowTimesColumn(u, i, y, i, n, true) == y(i, 1);
      r.verdict = holds ? SystemVerdict::Dependent : SystemVerdict::Inconsistent;
      r.failedRow = i;
      return r;
    }
    y(i, 1) = (y(i, 1) - known) / u(i, i);
  }
  return r;
}

}  // namespace mxb::reference
