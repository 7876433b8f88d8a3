#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/EntryStorage.h"

namespace mxb {

// A dense matrix of 64-bit floats, stored contiguously row by row, with 1-based
// element access m(i, j) as the formulas are written. A list (eigenvalues, the
// solution of a system, the map of exchanges) is an n by 1 matrix.
class Matrix {
 public:
  // The most entries one matrix may hold: a 4096 by 4096 matrix. Every size that the
  // user types or a file names is checked against it before anything is allocated.
  static constexpr std::int64_t kMaxEntries = std::int64_t{1} << 24;

  Matrix() = default;
  // Every entry starts at 0. The size must satisfy CanHold.
  Matrix(std::int32_t rows, std::int32_t cols);

  // True when a rows by cols matrix is allowed: both counts at least 1 and at most
  // kMaxEntries entries in all.
  static bool CanHold(std::int64_t rows, std::int64_t cols);

  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }
  bool empty() const { return rows_ == 0 || cols_ == 0; }

  double& operator()(std::int32_t i, std::int32_t j) { return data_[Index(i, j)]; }
  double operator()(std::int32_t i, std::int32_t j) const { return data_[Index(i, j)]; }

  const double* data() const { return data_.data(); }
  double* data() { return data_.data(); }

  bool operator==(const Matrix&) const = default;

 private:
  std::size_t Index(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(j - 1);
  }

  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  EntryVector data_;
};

}  // namespace mxb
