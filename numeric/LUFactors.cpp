#include "numeric/LUFactors.h"

#include <algorithm>
#include <cstddef>

#include "numeric/RowElimination.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// Rows of the split into L and U per part.
constexpr std::int32_t kSplitRows = 32;
// The split only moves entries: a team pays from a few hundred thousand of them a
// thread.
constexpr TeamThreshold kSplitThreshold{0.0, 2.5e5, 0};

}  // namespace

LUFactorsResult LUFactors(const Matrix& a, bool pivoting) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  LUFactorsResult r;
  r.U = a;
  r.steps = std::min(m, n);
  r.map = Matrix(m, 1);
  Matrix& u = r.U;
  const RowElimination e =
      EliminateRows(u.data(), n, m, n, r.steps, pivoting, ZeroPivot::Skip);
  r.rowExchanges = e.exchanges;
  for (std::int32_t i = 1; i <= m; ++i) r.map(i, 1) = e.rowOf[static_cast<std::size_t>(i - 1)] + 1;
  if (e.failed) return r;

  r.L = Matrix(m, m);
  // The multipliers move into L a block of rows at a time, the blocks shared out over
  // a team: on the calling thread alone this grew with m² while the cores stood idle.
  const std::int32_t steps = r.steps;
  double* l = r.L.data();
  double* w = u.data();
  const auto parts = (m + kSplitRows - 1) / kSplitRows;
  const double moved = static_cast<double>(m) * std::min(m, steps) / 2;
  const int threads = ThreadsFor(moved, parts, kSplitThreshold);
  RunParts(threads, parts, [&](std::int64_t part, int) {
    const auto i0 = static_cast<std::int32_t>(part * kSplitRows);
    const std::int32_t i1 = std::min(m, i0 + kSplitRows);
    for (std::int32_t i = i0; i < i1; ++i) {
      double* li = l + static_cast<std::ptrdiff_t>(i) * m;
      double* ui = w + static_cast<std::ptrdiff_t>(i) * n;
      const std::int32_t last = std::min(i, steps);
      std::copy(ui, ui + last, li);
      std::fill(ui, ui + last, 0.0);
      li[i] = 1.0;
    }
  });
  r.factored = true;
  return r;
}

Matrix PermutationMatrix(const Matrix& map) {
  const std::int32_t m = map.rows();
  Matrix p(m, m);
  for (std::int32_t i = 1; i <= m; ++i) p(i, static_cast<std::int32_t>(map(i, 1))) = 1.0;
  return p;
}

}  // namespace mxb
