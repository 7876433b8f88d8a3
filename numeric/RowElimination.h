#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mxb {

// Gaussian elimination in place on an m by n row-major array, blocked so that every
// entry still takes the updates of the plain loop one step after another:
//
//   at step k: find the pivot row p (only a strictly larger magnitude below row k
//   moves it), exchange whole rows k and p, and for every row i below k
//   f = w(i, k) / w(k, k); w(i, k) = f; w(i, j) = w(i, j) - f * w(k, j) for j > k.
//
// The updates of a block of steps reach the columns to their right late and all at
// once, through OrderedUpdate; exchanges move whole rows at once, so the
// multipliers travel with their rows. Each step reports progress (step, steps).
enum class ZeroPivot {
  Stop,  // a column without a nonzero pivot candidate ends the elimination
  Skip,  // such a column takes no step; the next column goes on
};

struct RowElimination {
  std::int32_t completed = 0;  // steps taken (a skipped step counts as taken)
  bool stopped = false;        // ZeroPivot::Stop met a zero column
  bool failed = false;         // without pivoting: a zero pivot with a nonzero below
  std::int32_t exchanges = 0;
  std::vector<std::int32_t> rowOf;  // rowOf[i]: the original row now in row i
};

// Steps 0 .. steps-1 (steps <= min(m, n)). Without pivoting a zero pivot is passed
// over when the column below it is zero too and fails the elimination otherwise. On
// stopping or failing, every column has taken the steps before the one that ended it,
// as in the plain loop.
RowElimination EliminateRows(double* w, std::ptrdiff_t ld, std::int32_t m, std::int32_t n,
                             std::int32_t steps, bool pivoting, ZeroPivot zero);

}  // namespace mxb
