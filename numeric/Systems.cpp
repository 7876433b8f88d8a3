#include "numeric/Systems.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "numeric/EntryStorage.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowElimination.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// Reduces the n rows of w (n by c, row-major) in place by partial pivoting, steps 1 to
// n - 1, through the blocked elimination: every entry takes the plain loop's updates
// w(i, j) = w(i, j) - f * w(k, j), f = w(i, k) / w(k, k), one step after another. Only
// a strictly larger magnitude moves the pivot, so ties keep the upper row. A column
// whose candidates are all exactly 0 takes no step; the back substitution judges it.
// Below the diagonal w is left holding the multipliers, which nothing reads again.
void Eliminate(Matrix& w, std::int32_t n, std::int32_t c) {
  if (n <= 1) return;
  EliminateRows(w.data(), c, n, c, n - 1, true, ZeroPivot::Skip);
}

// Back substitution on the reduced n by c matrix w, right-hand side in column c.
// At an exact zero pivot it stops and tests that row's equation with the unknowns
// found below it.
SystemSolution BackSubstitute(const Matrix& w, std::int32_t n, std::int32_t c) {
  SystemSolution r;
  r.x = Matrix(n, 1);
  Matrix& x = r.x;
  for (std::int32_t i = n; i >= 1; --i) {
    double s = 0.0;
    for (std::int32_t j = i + 1; j <= n; ++j) s = s + x(j, 1) * w(i, j);
    if (w(i, i) == 0.0) {
      // x(i) is still 0, so the sum from i on is the sum over the unknowns found.
      double t = 0.0;
      for (std::int32_t j = i; j <= n; ++j) t = t + x(j, 1) * w(i, j);
      r.failedRow = i;
      r.verdict = t != w(i, n + 1) ? SystemVerdict::Inconsistent : SystemVerdict::Dependent;
      return r;
    }
    x(i, 1) = (w(i, c) - s) / w(i, i);
  }
  return r;
}

}  // namespace

SystemSolution SolveAugmented(const Matrix& s) {
  Matrix w = s;
  const std::int32_t m = s.rows();
  const std::int32_t c = s.cols();
  Eliminate(w, m, c);
  return BackSubstitute(w, m, c);
}

SystemSolution SolveByFactors(const Matrix& b, const Matrix& l, const Matrix& u,
                              const Matrix& map) {
  const std::int32_t n = b.rows();
  SystemSolution r;
  r.x = Matrix(n, 1);
  Matrix& x = r.x;

  // P b: entry i of the map names the row that ended in row i.
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto row = static_cast<std::int32_t>(std::nearbyint(map(i, 1)));
    x(i, 1) = b(row, 1);
  }
  // L has a unit diagonal, so nothing is divided here.
  for (std::int32_t i = 1; i <= n; ++i) {
    double s = 0.0;
    for (std::int32_t j = 1; j <= i - 1; ++j) s = s + l(i, j) * x(j, 1);
    x(i, 1) = x(i, 1) - s;
  }
  for (std::int32_t i = n; i >= 1; --i) {
    double s = 0.0;
    for (std::int32_t j = i + 1; j <= n; ++j) s = s + u(i, j) * x(j, 1);
    if (u(i, i) == 0.0) {
      // x(i) still holds the forward-substituted value, the right-hand side of row i.
      double t = 0.0;
      for (std::int32_t j = i; j <= n; ++j) t = t + u(i, j) * x(j, 1);
      r.failedRow = i;
      r.verdict = t != x(i, 1) ? SystemVerdict::Inconsistent : SystemVerdict::Dependent;
      return r;
    }
    x(i, 1) = (x(i, 1) - s) / u(i, i);
  }
  return r;
}

Matrix NormalEquations(const Matrix& s) {
  const std::int32_t m = s.rows();
  const std::int32_t c = s.cols();
  const std::int32_t n = c - 1;
  // Entry (i, j) is the sum over k = 1 to m of s(k, i) * s(k, j), added from 0 in
  // increasing k: the ordered product of the transpose of the coefficients and the
  // system. Only the lower triangle and the right-hand side are formed, a block of
  // rows at a time up to its diagonal block; the upper triangle is its mirror (the
  // operands only trade places), copied over at the end.
  EntryVector st(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
  for (std::int32_t k = 0; k < m; ++k)
    for (std::int32_t i = 0; i < n; ++i)
      st[static_cast<std::size_t>(i) * m + k] = s.data()[static_cast<std::ptrdiff_t>(k) * c + i];
  Matrix w(n, c);
  // Row blocks small enough that a report comes every fraction of a second, and the
  // part of the diagonal blocks formed beyond the triangle small; wider ones only
  // for a team that the machine's load leaves room for (on a loaded machine the
  // blocks cut for every core's team cost a team of two a third more work).
  const std::int32_t block = std::max<std::int32_t>(64, 16 * std::min(ThreadLimit(), FreeCores()));
  const std::int32_t blocks = (n + block - 1) / block;
  const std::int32_t last = std::max(0, blocks - 1) * block;  // the first row of the last block
  // The right-hand side of the rows above the last block; that block takes its own
  // with the columns it forms, which then reach the end of the row.
  OrderedUpdate(Accumulate::Add, {last, 1, m}, st.data(), m, s.data() + n, c, w.data() + n, c);
  for (std::int32_t b = 0; b < blocks; ++b) {
    const std::int32_t i0 = b * block;
    const std::int32_t rows = std::min(block, n - i0);
    const std::int32_t cols = b == blocks - 1 ? c : i0 + rows;
    OrderedUpdate(Accumulate::Add, {rows, cols, m}, st.data() + static_cast<std::ptrdiff_t>(i0) * m, m, s.data(),
                  c, w.data() + static_cast<std::ptrdiff_t>(i0) * c, c);
    ReportProgress(b + 1, blocks);
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j < i; ++j) w(j, i) = w(i, j);
  }
  return w;
}

SystemSolution SolveNormalEquations(const Matrix& s) {
  // The share of the work: about m n^2 / 2 products to build, n^3 / 3 to eliminate.
  const double m = s.rows();
  const double n = s.cols() - 1;
  const double building = m * n * n / 2.0;
  const double split = building / (building + n * n * n / 3.0);
  Matrix w;
  {
    ProgressPhase phase(0.0, split);
    w = NormalEquations(s);
  }
  ProgressPhase phase(split, 1.0);
  Eliminate(w, w.rows(), w.cols());
  return BackSubstitute(w, w.rows(), w.cols());
}

}  // namespace mxb
