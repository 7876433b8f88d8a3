#pragma once

// The loops that the kernel sets share, written once and compiled in each set's file
// for its instruction set (always inlined, so a file's target reaches them).

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numeric/kernels/Kernels.h"

#define MXB_KERNEL_INLINE inline __attribute__((always_inline))

namespace mxb::kernels::loops {

// x[j] = x[j] + f y[j], or - f y[j].
template <bool kSubtract>
MXB_KERNEL_INLINE void Row(double* x, const double* y, double f, std::ptrdiff_t count) {
  for (std::ptrdiff_t j = 0; j < count; ++j) {
    if constexpr (kSubtract) {
      x[j] = x[j] - f * y[j];
    } else {
      x[j] = x[j] + f * y[j];
    }
  }
}

// Four terms per entry in one pass, in the order f0 y0, f1 y1, f2 y2, f3 y3.
template <bool kSubtract>
MXB_KERNEL_INLINE void Row4(double* x, const double* const* y, const double* f, std::ptrdiff_t count) {
  const double* y0 = y[0];
  const double* y1 = y[1];
  const double* y2 = y[2];
  const double* y3 = y[3];
  const double f0 = f[0];
  const double f1 = f[1];
  const double f2 = f[2];
  const double f3 = f[3];
  for (std::ptrdiff_t j = 0; j < count; ++j) {
    if constexpr (kSubtract) {
      double e = x[j] - f0 * y0[j];
      e = e - f1 * y1[j];
      e = e - f2 * y2[j];
      x[j] = e - f3 * y3[j];
    } else {
      double e = x[j] + f0 * y0[j];
      e = e + f1 * y1[j];
      e = e + f2 * y2[j];
      x[j] = e + f3 * y3[j];
    }
  }
}

MXB_KERNEL_INLINE void Divide(double* x, const double* y, double d, std::ptrdiff_t count) {
  for (std::ptrdiff_t j = 0; j < count; ++j) x[j] = y[j] / d;
}

// The rows of a strip step (see StripKernel), each row's strip going through
// `update(x, fi)`.
template <class Update>
MXB_KERNEL_INLINE StripBest StripRows(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                                      std::int32_t a, std::int32_t lane, double d, double* f, std::ptrdiff_t ldf,
                                      const char* used, bool search, Update update) {
  StripBest best;
  for (std::int32_t i = r0; i < r1; ++i) {
    if (i == p) continue;
    double* x = w + static_cast<std::ptrdiff_t>(i) * ldw + a;
    const double fi = x[lane] / d;
    f[static_cast<std::ptrdiff_t>(i) * ldf] = fi;
    update(x, fi);
    x[lane] = -fi;
    if (search && used[i] == 0) {
      const double g = std::fabs(x[lane + 1]);
      if (g > best.g) {
        best.g = g;
        best.at = i;
      }
    }
  }
  return best;
}

// The lanes of the strip that take the multiplier: all but the step's own column.
struct StripMask {
  alignas(64) std::uint64_t bits[kStripWidth];
  explicit StripMask(std::int32_t lane) {
    for (std::int32_t j = 0; j < kStripWidth; ++j) bits[j] = j == lane ? 0 : ~std::uint64_t{0};
  }
  const double* Lanes() const { return reinterpret_cast<const double*>(bits); }
};

}  // namespace mxb::kernels::loops
