#include "numeric/Inverse.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "numeric/GaussJordan.h"
#include "numeric/Reorder.h"

namespace mxb {

InverseResult Inverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix w = a;
  InverseResult r;
  r.rowStep.assign(static_cast<std::size_t>(n) + 1, 0);
  r.stepRow.assign(static_cast<std::size_t>(n) + 1, 0);
  const GaussJordanOutcome e = GaussJordanInPlace(w.data(), n, PivotRows::Tracked);
  const std::int32_t steps = e.complete ? n : e.failedStep;
  for (std::int32_t k = 1; k <= steps; ++k) {
    const std::int32_t p = e.pivotRow[static_cast<std::size_t>(k - 1)] + 1;
    r.rowStep[static_cast<std::size_t>(p)] = k;
    r.stepRow[static_cast<std::size_t>(k)] = p;
  }
  if (!e.complete) return r;

  // w holds the inverse with its rows and columns in pivot order: entry (i, j) of
  // the inverse is w(stepRow[i], rowStep[j]). Both orders are put right in place.
  std::vector<std::int32_t> rowFrom(static_cast<std::size_t>(n));
  std::vector<std::int32_t> colFrom(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    rowFrom[static_cast<std::size_t>(i)] = r.stepRow[static_cast<std::size_t>(i + 1)] - 1;
    colFrom[static_cast<std::size_t>(i)] = r.rowStep[static_cast<std::size_t>(i + 1)] - 1;
  }
  ReorderInPlace(w.data(), n, rowFrom, colFrom, 1.0, 1.0, false);
  Matrix& inv = w;
  r.inverse = std::move(inv);
  return r;
}

}  // namespace mxb
