#pragma once

// The random matrices the benchmarks run on: entries uniform in [-10, 10), the same for
// the same seed on every machine.

#include <cstdint>
#include <random>

#include "numeric/Matrix.h"

namespace mxb::bench {

inline Matrix RandomMatrix(std::int32_t rows, std::int32_t cols, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  Matrix m(rows, cols);
  for (std::int32_t i = 1; i <= rows; ++i) {
    for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = value(random);
  }
  return m;
}

inline Matrix RandomMatrix(std::int32_t n, unsigned seed) { return RandomMatrix(n, n, seed); }

}  // namespace mxb::bench
