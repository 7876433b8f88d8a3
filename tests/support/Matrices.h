/*
 * Builds test matrices from nested braces, turning list order into the 1-based indices Matrix
 * uses.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

#include "numeric/Matrix.h"

namespace mxb::test {

// A matrix written row by row: Rows({{1, 2}, {3, 4}}).
inline Matrix Rows(std::initializer_list<std::initializer_list<double>> rows) {
  const auto n = static_cast<std::int32_t>(rows.size());
  // The first row sets the width, so there must be one, and no later row may be longer.
  const auto m = static_cast<std::int32_t>(rows.begin()->size());
  Matrix a(n, m);
  std::int32_t i = 1;
  for (const auto& r : rows) {
    std::int32_t j = 1;
    for (double v : r) a(i, j++) = v;
    ++i;
  }
  return a;
}

}  // namespace mxb::test
