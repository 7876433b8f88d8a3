/*
 * Permutes with one spare row: each row's columns are gathered through it, then whole rows move
 * along the permutation's cycles, each row copied before it is overwritten.
 */
#include "numeric/Reorder.h"

#include <algorithm>
#include <cstddef>

namespace mxb {

void ReorderInPlace(double* w, std::int32_t n, const std::vector<std::int32_t>& rowFrom,
                    const std::vector<std::int32_t>& colFrom, double s, double e, bool scale) {
  const auto size = static_cast<std::size_t>(n);
  std::vector<double> line(size);
  // The columns, row by row; the scale goes with them (each entry once).
  for (std::int32_t i = 0; i < n; ++i) {
    double* r = w + static_cast<std::ptrdiff_t>(i) * n;
    for (std::size_t j = 0; j < size; ++j) line[j] = r[colFrom[j]];
    if (scale)
      for (std::size_t j = 0; j < size; ++j) line[j] = s * (e * line[j]);
    std::copy(line.begin(), line.end(), r);
  }
  // The rows, one cycle of the permutation at a time.
  std::vector<char> placed(size, 0);
  for (std::int32_t start = 0; start < n; ++start) {
    if (placed[static_cast<std::size_t>(start)] != 0) continue;
    double* first = w + static_cast<std::ptrdiff_t>(start) * n;
    // Saved because this row is overwritten first. With rowFrom = {2, 0, 1}, row 0 takes row 2,
    // row 2 takes row 1, and row 1 takes this copy.
    std::copy(first, first + n, line.begin());
    std::int32_t i = start;
    // Ends only because rowFrom is a permutation; with a repeated index the walk could miss start
    // forever.
    while (true) {
      placed[static_cast<std::size_t>(i)] = 1;
      const std::int32_t from = rowFrom[static_cast<std::size_t>(i)];
      double* to = w + static_cast<std::ptrdiff_t>(i) * n;
      if (from == start) {
        std::copy(line.begin(), line.end(), to);
        break;
      }
      const double* src = w + static_cast<std::ptrdiff_t>(from) * n;
      std::copy(src, src + n, to);
      i = from;
    }
  }
}

}  // namespace mxb
