#include "numeric/Determinant.h"

#include <cmath>
#include <utility>

#include "numeric/RowElimination.h"
#include "numeric/RowOperations.h"

namespace mxb {

namespace {

// Orders up to this go step by step with no blocks and nothing allocated.
constexpr std::int32_t kDirectOrder = 64;

// Steps 1 .. n-1 on the whole rows; returns the exchanges.
std::int32_t EliminateDirect(double* w, std::int32_t n) {
  std::int32_t exchanges = 0;
  const auto row = [&](std::int32_t i) { return w + static_cast<std::ptrdiff_t>(i) * n; };
  for (std::int32_t k = 0; k < n - 1; ++k) {
    std::int32_t p = k;
    double g = std::fabs(row(k)[k]);
    for (std::int32_t i = k + 1; i < n; ++i) {
      if (std::fabs(row(i)[k]) > g) {
        g = std::fabs(row(i)[k]);
        p = i;
      }
    }
    if (g == 0.0) break;
    if (p != k) {
      ++exchanges;
      // Columns left of k play no further part and are not exchanged.
      for (std::int32_t j = k; j < n; ++j) std::swap(row(k)[j], row(p)[j]);
    }
    const double* pivot = row(k);
    for (std::int32_t i = k + 1; i < n; ++i) {
      double* r = row(i);
      const double f = r[k] / pivot[k];
      SubtractMultiple(r + k + 1, pivot + k + 1, f, n - k - 1);
    }
  }
  return exchanges;
}

}  // namespace

DeterminantResult DeterminantInPlace(double* w, std::int32_t n) {
  std::int32_t exchanges = 0;
  if (n <= kDirectOrder) {
    exchanges = EliminateDirect(w, n);
  } else {
    // The last column takes no step of its own; the diagonal product needs it
    // brought up to date all the same.
    exchanges = EliminateRows(w, n, n, n, n - 1, true, ZeroPivot::Stop).exchanges;
  }
  double det = 1.0;
  for (std::int32_t i = 0; i < n; ++i) det = det * w[static_cast<std::ptrdiff_t>(i) * n + i];
  det = std::pow(-1.0, exchanges) * det;
  return {det, exchanges};
}

DeterminantResult Determinant(const Matrix& a) {
  Matrix w = a;
  return DeterminantInPlace(w.data(), a.rows());
}

}  // namespace mxb
