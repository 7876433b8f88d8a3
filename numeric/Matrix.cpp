/*
 * Refuses a size outside the limits by throwing before any storage is allocated, so a constructed
 * matrix has at least one entry.
 */
#include "numeric/Matrix.h"

#include <stdexcept>

namespace mxb {

bool Matrix::CanHold(std::int64_t rows, std::int64_t cols) {
  // Each count is bounded before multiplying, so the product is at most 2^48 and cannot overflow
  // 64 bits.
  return rows >= 1 && cols >= 1 && rows <= kMaxEntries && cols <= kMaxEntries &&
         rows * cols <= kMaxEntries;
}

Matrix::Matrix(std::int32_t rows, std::int32_t cols) {
  if (!CanHold(rows, cols)) throw std::length_error("matrix size out of range");
  rows_ = rows;
  cols_ = cols;
  data_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
}

}  // namespace mxb
