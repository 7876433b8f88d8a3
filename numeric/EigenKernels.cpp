#include "numeric/EigenKernels.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "numeric/OrderedProduct.h"

namespace mxb::eigenkernels {

namespace {

#define MXB_INLINE inline __attribute__((always_inline))

// y[i] = y[i] + s x[i], or - s x[i].
template <bool kSubtract>
MXB_INLINE void ScaledBody(double* __restrict y, const double* __restrict x, double s,
                           std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if constexpr (kSubtract) {
      y[i] = y[i] - s * x[i];
    } else {
      y[i] = y[i] + s * x[i];
    }
  }
}

// Four terms per entry in one pass, in the order s0 x0, s1 x1, s2 x2, s3 x3.
template <bool kSubtract>
MXB_INLINE void Scaled4Body(double* __restrict y, const double* const* x, const double* s,
                            std::ptrdiff_t count) {
  const double* __restrict x0 = x[0];
  const double* __restrict x1 = x[1];
  const double* __restrict x2 = x[2];
  const double* __restrict x3 = x[3];
  const double s0 = s[0];
  const double s1 = s[1];
  const double s2 = s[2];
  const double s3 = s[3];
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if constexpr (kSubtract) {
      double e = y[i] - s0 * x0[i];
      e = e - s1 * x1[i];
      e = e - s2 * x2[i];
      y[i] = e - s3 * x3[i];
    } else {
      double e = y[i] + s0 * x0[i];
      e = e + s1 * x1[i];
      e = e + s2 * x2[i];
      y[i] = e + s3 * x3[i];
    }
  }
}

// The same loops compiled twice: for the baseline processor and with AVX2 (never
// "fma": a fused multiply-add would round once where the plain loop rounds twice).
template <bool kSubtract>
__attribute__((target("avx2"))) void ScaledAvx2(double* y, const double* x, double s,
                                                std::ptrdiff_t count) {
  ScaledBody<kSubtract>(y, x, s, count);
}
template <bool kSubtract>
void ScaledBaseline(double* y, const double* x, double s, std::ptrdiff_t count) {
  ScaledBody<kSubtract>(y, x, s, count);
}
template <bool kSubtract>
__attribute__((target("avx2"))) void Scaled4Avx2(double* y, const double* const* x,
                                                 const double* s, std::ptrdiff_t count) {
  Scaled4Body<kSubtract>(y, x, s, count);
}
template <bool kSubtract>
void Scaled4Baseline(double* y, const double* const* x, const double* s, std::ptrdiff_t count) {
  Scaled4Body<kSubtract>(y, x, s, count);
}

std::atomic<bool> adaptTeams{true};
std::atomic<bool> teamsForAnySize{false};

// Teams start at this many multiply-adds in one piece of work (the products of a
// reduction step from order 160), and each member should get kThreadWork of them.
// The pieces are small and come one after another, so the team's waiting threads
// must stay awake between them (the library's default wait policy): at order 300 on
// a 15-core machine whose cores are half as wide as the vectors, teams from this
// size took the reduction from 0.77 s to 0.42 s, while told to sleep between pieces
// they gained little (docs/PERFORMANCE.md).
constexpr double kTeamWork = 4.0e6;
constexpr double kThreadWork = 5.0e5;

}  // namespace

void AddScaled(double* y, const double* x, double s, std::ptrdiff_t count) {
  if (WideKernel()) {
    ScaledAvx2<false>(y, x, s, count);
  } else {
    ScaledBaseline<false>(y, x, s, count);
  }
}

void SubtractScaled(double* y, const double* x, double s, std::ptrdiff_t count) {
  if (WideKernel()) {
    ScaledAvx2<true>(y, x, s, count);
  } else {
    ScaledBaseline<true>(y, x, s, count);
  }
}

void AddScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count) {
  if (WideKernel()) {
    Scaled4Avx2<false>(y, x, s, count);
  } else {
    Scaled4Baseline<false>(y, x, s, count);
  }
}

void SubtractScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count) {
  if (WideKernel()) {
    Scaled4Avx2<true>(y, x, s, count);
  } else {
    Scaled4Baseline<true>(y, x, s, count);
  }
}

int ThreadsFor(double work) {
  const int limit = ThreadLimit();
  // A zero per-member bound: any work at all pays for a team when the tests ask for
  // teams of any size.
  const TeamThreshold threshold = teamsForAnySize.load(std::memory_order_relaxed)
                                      ? TeamThreshold{0.0, 0.0, limit}
                                      : TeamThreshold{kTeamWork, kThreadWork, limit};
  return mxb::ThreadsFor(work, std::numeric_limits<std::int64_t>::max(), threshold);
}

TeamLoad Load() {
  return adaptTeams.load(std::memory_order_relaxed) ? TeamLoad::Adapt : TeamLoad::Fixed;
}

void AdaptTeamsToLoad(bool on) { adaptTeams.store(on, std::memory_order_relaxed); }

void TeamsForAnySize(bool on) { teamsForAnySize.store(on, std::memory_order_relaxed); }

}  // namespace mxb::eigenkernels
