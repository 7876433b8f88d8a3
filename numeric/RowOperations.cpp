/*
 * Applies three entrywise row updates, each compiled for AVX2 and for the baseline processor, the
 * fitting clone being chosen at load time.
 */
#include "numeric/RowOperations.h"

namespace mxb {

// Naming avx2 alone does not enable fused multiply-add; adding fma could merge the two roundings
// and change last bits.
__attribute__((target_clones("avx2", "default"))) void SubtractMultiple(double* x, const double* y,
                                                                         double f, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) x[j] = x[j] - f * y[j];
}

__attribute__((target_clones("avx2", "default"))) void AddMultiple(double* x, const double* y, double f,
                                                                    std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) x[j] = x[j] + f * y[j];
}

__attribute__((target_clones("avx2", "default"))) void DivideInto(double* x, const double* y, double d,
                                                                   std::int32_t count) {
  // Dividing rounds once per entry; multiplying by 1 / d would round twice.
  for (std::int32_t j = 0; j < count; ++j) x[j] = y[j] / d;
}

}  // namespace mxb
