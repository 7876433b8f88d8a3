#pragma once

#include <cstdint>
#include <vector>

namespace mxb {

// Rearranges the n by n row-major array w in place so that entry (i, j) becomes what
// was entry (rowFrom[i], colFrom[j]) (indices from 0), and, when scale is set,
// s * (e * that entry), rounded in that order. For the results of the eliminations,
// which end with their rows and columns in pivot order.
void ReorderInPlace(double* w, std::int32_t n, const std::vector<std::int32_t>& rowFrom,
                    const std::vector<std::int32_t>& colFrom, double s, double e, bool scale);

}  // namespace mxb
