/*
 * Computes the entrywise, product and diagonal operations on matrices and returns each result in
 * new storage, leaving the arguments unchanged. Sum and Difference share one template that takes
 * the operation as a callable. Product hands its arithmetic to OrderedUpdate, one block of columns
 * at a time, and reports progress after each block. The rest are plain loops over indices from 1.
 */
#include "numeric/Basic.h"

#include <algorithm>
#include <cstdint>

#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// The result's size comes from a alone; b is read at the same positions without its size being
// compared.
template <class Op>
Matrix EntryByEntry(const Matrix& a, const Matrix& b, Op op) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  Matrix r(m, n);
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) r(i, j) = op(a(i, j), b(i, j));
  }
  return r;
}

}  // namespace

Matrix Sum(const Matrix& a, const Matrix& b) {
  return EntryByEntry(a, b, [](double x, double y) { return x + y; });
}

Matrix Difference(const Matrix& a, const Matrix& b) {
  return EntryByEntry(a, b, [](double x, double y) { return x - y; });
}

Matrix Product(const Matrix& a, const Matrix& b) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  const std::int32_t p = b.cols();
  // Every entry starts at 0 and takes its n products in increasing k.
  Matrix r(m, p);
  // Column blocks small enough that a report comes every fraction of a second on
  // one thread, and wide enough to keep every thread of the team busy.
  const std::int32_t block = std::max<std::int32_t>(256, 128 * ThreadLimit());
  const std::int32_t blocks = (p + block - 1) / block;
  for (std::int32_t s = 0; s < blocks; ++s) {
    // With p = 600 and block = 256 there are 3 blocks, starting at columns 0, 256 and 512, the
    // last 88 wide. Each is a window into full rows, so b and r keep the stride p rather than
    // width.
    const std::int32_t j0 = s * block;
    const std::int32_t width = std::min(block, p - j0);
    OrderedUpdate(Accumulate::Add, {m, width, n}, a.data(), n, b.data() + j0, p, r.data() + j0, p);
    ReportProgress(s + 1, blocks);
  }
  return r;
}

double Trace(const Matrix& a) {
  double t = 0.0;
  for (std::int32_t i = 1; i <= a.rows(); ++i) t = t + a(i, i);
  return t;
}

Matrix Transpose(const Matrix& a) {
  const std::int32_t m = a.rows();
  const std::int32_t n = a.cols();
  Matrix r(n, m);
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) r(j, i) = a(i, j);
  }
  return r;
}

Matrix MultiplyByScalar(const Matrix& a, double c) {
  Matrix r = a;
  for (std::int32_t i = 1; i <= r.rows(); ++i) {
    for (std::int32_t j = 1; j <= r.cols(); ++j) r(i, j) = c * r(i, j);
  }
  return r;
}

Matrix ShiftDiagonal(const Matrix& a, double s) {
  Matrix r = a;
  // A 2 by 3 matrix has two diagonal entries to shift.
  const std::int32_t d = std::min(r.rows(), r.cols());
  for (std::int32_t i = 1; i <= d; ++i) r(i, i) = s + r(i, i);
  return r;
}

bool IsSymmetric(const Matrix& a) {
  const std::int32_t m = a.rows();
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = i + 1; j <= m; ++j) {
      // Zeros of opposite sign compare equal here, while a NaN off the diagonal makes the matrix
      // unsymmetric, since it differs even from itself.
      if (a(i, j) != a(j, i)) return false;
    }
  }
  return true;
}

}  // namespace mxb
