#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mxb {

// Gauss-Jordan elimination in place on an n by n row-major array, the inverse's and
// the adjoint's elimination. Step k, with pivot row p and d = w(p, k):
//
//   every row i other than p: f = w(i, k) / d; w(i, j) = w(i, j) - f * w(p, j) for
//   j != k; w(i, k) = -f; then w(p, j) = w(p, j) / d for every j; w(p, k) = 1 / d.
//
// Blocked by panels of steps: a panel's columns are eliminated step by step, its
// pivot rows then take the panel's steps one after another, and every other row takes
// them at once through OrderedUpdate, so each entry meets the same operations in the
// same order as in the plain loop. Each step reports progress (step, n).
enum class PivotRows {
  // Rows are never exchanged; the pivot of column k is the first strictly largest
  // magnitude among the rows that have not been pivot rows yet.
  Tracked,
  // Rows are exchanged: the pivot of column k is searched from the row now in
  // position k downwards, that row kept on a tie, and the found row moved to k.
  Exchanged,
};

struct GaussJordanOutcome {
  bool complete = false;  // false: step `failedStep` found no nonzero pivot
  std::int32_t failedStep = 0;
  std::vector<std::int32_t> pivotRow;  // pivotRow[k]: the (unmoved) row of step k
  // Exchanged only: rowAt[i] is the row standing in position i, and the exchanges
  // and the running product of the pivots in step order.
  std::vector<std::int32_t> rowAt;
  std::int32_t exchanges = 0;
  double pivotProduct = 1.0;
};

// Rows are addressed where they stand in w; with exchanges, position i holds row
// rowAt[i] (the rows themselves are never moved, only their order is recorded).
GaussJordanOutcome GaussJordanInPlace(double* w, std::int32_t n, PivotRows rows);

}  // namespace mxb
