#pragma once

#include <cstddef>

#include "numeric/kernels/Kernels.h"
#include "numeric/kernels/Loops.h"

namespace mxb {

// The row operations of the eliminations' step-by-step parts and of the eigen
// routines' updates, entry by entry and each rounded on its own, in the vectors of
// the kernel set in use. Rows this short cost more in the call to the vector loops
// than in the loop itself; both do the same steps.
constexpr std::ptrdiff_t kShortRow = 12;

// x[j] = x[j] - f * y[j] for j in [0, count).
inline void SubtractMultiple(double* x, const double* y, double f, std::ptrdiff_t count) {
  if (count < kShortRow) return kernels::loops::Row<true>(x, y, f, count);
  kernels::Kernels().subtractMultiple(x, y, f, count);
}

// x[j] = x[j] + f * y[j] for j in [0, count).
inline void AddMultiple(double* x, const double* y, double f, std::ptrdiff_t count) {
  if (count < kShortRow) return kernels::loops::Row<false>(x, y, f, count);
  kernels::Kernels().addMultiple(x, y, f, count);
}

// Four such steps in their order, f[0] y[0] first, in one pass over x.
inline void SubtractMultiples4(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count) {
  if (count < kShortRow) return kernels::loops::Row4<true>(x, y, f, count);
  kernels::Kernels().subtractMultiples4(x, y, f, count);
}

inline void AddMultiples4(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count) {
  if (count < kShortRow) return kernels::loops::Row4<false>(x, y, f, count);
  kernels::Kernels().addMultiples4(x, y, f, count);
}

// x[j] = y[j] / d for j in [0, count); x may be y.
inline void DivideInto(double* x, const double* y, double d, std::ptrdiff_t count) {
  kernels::Kernels().divideInto(x, y, d, count);
}

}  // namespace mxb
