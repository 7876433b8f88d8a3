#pragma once

#include <cstdint>

namespace mxb {

// The row operations of the eliminations' step-by-step parts, entry by entry and
// each rounded on its own; built for AVX2 and for plain SSE2, the processor's own
// choice taken when the program loads.

// x[j] = x[j] - f * y[j] for j in [0, count).
void SubtractMultiple(double* x, const double* y, double f, std::int32_t count);

// The same for the short rows of small matrices, where the call would cost more
// than the vectors save.
inline void SubtractMultipleShort(double* x, const double* y, double f, std::int32_t count) {
  if (count >= 16) {
    SubtractMultiple(x, y, f, count);
    return;
  }
  for (std::int32_t j = 0; j < count; ++j) x[j] = x[j] - f * y[j];
}

// x[j] = x[j] + f * y[j] for j in [0, count).
void AddMultiple(double* x, const double* y, double f, std::int32_t count);

// x[j] = y[j] / d for j in [0, count).
void DivideInto(double* x, const double* y, double d, std::int32_t count);

}  // namespace mxb
