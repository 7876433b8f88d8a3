#include "numeric/EigenKernels.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstring>

// The vector type below is only ever passed between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace mxb::eigenkernels {

namespace {

// Four doubles; the lanes are four different entries, never parts of one sum.
typedef double V4 __attribute__((vector_size(32)));

#define MXB_INLINE inline __attribute__((always_inline))

MXB_INLINE V4 Load(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

MXB_INLINE void Store(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }

MXB_INLINE V4 Splat(double x) { return V4{x, x, x, x}; }

// The product is cut into items of kRowBlock rows; an item runs through k in blocks
// of kDepth and through the columns in strips of kStrip (or 4), packing each strip of
// b for the block so that it stays in the first-level cache while the rows pass.
constexpr std::int32_t kStrip = 8;
constexpr std::int32_t kDepth = 256;
constexpr std::int32_t kRowBlock = 32;

struct ProductJob {
  std::int32_t m, n, k;
  const double* a;
  std::ptrdiff_t lda;
  const double* b;
  std::ptrdiff_t ldb;
  double* c;
  std::ptrdiff_t ldc;
  std::int32_t wideStrips;  // strips of 8 columns
  bool narrowStrip;         // one strip of 4 after them
  std::int32_t rowBlocks;
  std::atomic<std::int32_t> next{0};
};

// Rows r = 0 .. R - 1 of a tile W columns wide (W = 8 or 4), over kc steps of l.
// The first block starts every sum at 0.0, later blocks go on from what c holds.
template <int R, int W>
MXB_INLINE void Tile(std::int32_t kc, bool first, const double* a, std::ptrdiff_t lda,
                     const double* bp, double* c, std::ptrdiff_t ldc) {
  constexpr int V = W / 4;
  V4 acc[R][V];
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) {
#pragma GCC unroll 2
    for (int v = 0; v < V; ++v) acc[r][v] = first ? Splat(0.0) : Load(c + r * ldc + 4 * v);
  }
  for (std::int32_t l = 0; l < kc; ++l) {
    V4 bv[V];
#pragma GCC unroll 2
    for (int v = 0; v < V; ++v) bv[v] = Load(bp + static_cast<std::ptrdiff_t>(l) * W + 4 * v);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
      const double x = a[r * lda + l];
#pragma GCC unroll 2
      for (int v = 0; v < V; ++v) {
        const V4 product = x * bv[v];
        acc[r][v] = acc[r][v] + product;
      }
    }
  }
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) {
#pragma GCC unroll 2
    for (int v = 0; v < V; ++v) Store(c + r * ldc + 4 * v, acc[r][v]);
  }
}

// Strip j0 .. j0 + W - 1 of rows i0 .. i1 - 1 over the steps l0 .. l0 + kc - 1.
template <int W>
MXB_INLINE void Strip(const ProductJob& job, std::int32_t j0, std::int32_t i0, std::int32_t i1,
                      std::int32_t l0, std::int32_t kc, double* pack) {
  for (std::int32_t l = 0; l < kc; ++l) {
    std::memcpy(pack + static_cast<std::ptrdiff_t>(l) * W, job.b + (l0 + l) * job.ldb + j0,
                sizeof(double) * W);
  }
  const bool first = l0 == 0;
  std::int32_t i = i0;
  for (; i + 4 <= i1; i += 4) {
    Tile<4, W>(kc, first, job.a + i * job.lda + l0, job.lda, pack, job.c + i * job.ldc + j0,
               job.ldc);
  }
  for (; i < i1; ++i) {
    Tile<1, W>(kc, first, job.a + i * job.lda + l0, job.lda, pack, job.c + i * job.ldc + j0,
               job.ldc);
  }
}

// The last one to three columns, one entry at a time.
MXB_INLINE void ScalarColumns(const ProductJob& job, std::int32_t j0, std::int32_t i0,
                              std::int32_t i1) {
  for (std::int32_t i = i0; i < i1; ++i) {
    const double* a = job.a + i * job.lda;
    for (std::int32_t j = j0; j < job.n; ++j) {
      double sum = 0.0;
      for (std::int32_t l = 0; l < job.k; ++l) sum = sum + a[l] * job.b[l * job.ldb + j];
      job.c[i * job.ldc + j] = sum;
    }
  }
}

// An item is a block of rows across all columns: its rows of a stay in the cache
// while the strips of b pass, a block of steps at a time (in order, so every entry
// still takes its terms from the left).
MXB_INLINE void RunItems(ProductJob& job) {
  alignas(64) double pack[kDepth * kStrip];
  for (;;) {
    const std::int32_t item = job.next.fetch_add(1, std::memory_order_relaxed);
    if (item >= job.rowBlocks) return;
    const std::int32_t i0 = item * kRowBlock;
    const std::int32_t i1 = std::min(job.m, i0 + kRowBlock);
    for (std::int32_t l0 = 0; l0 < job.k; l0 += kDepth) {
      const std::int32_t kc = std::min(kDepth, job.k - l0);
      for (std::int32_t s = 0; s < job.wideStrips; ++s) {
        Strip<8>(job, s * kStrip, i0, i1, l0, kc, pack);
      }
      if (job.narrowStrip) Strip<4>(job, job.wideStrips * kStrip, i0, i1, l0, kc, pack);
    }
    ScalarColumns(job, job.wideStrips * kStrip + (job.narrowStrip ? 4 : 0), i0, i1);
  }
}

MXB_INLINE void AddScaledBody(double* __restrict y, const double* __restrict x, double s,
                              std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) y[i] = y[i] + s * x[i];
}

MXB_INLINE void SubtractScaledBody(double* __restrict y, const double* __restrict x, double s,
                                   std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) y[i] = y[i] - s * x[i];
}

// Four terms per entry in one pass, in the order s0 x0, s1 x1, s2 x2, s3 x3.
MXB_INLINE void AddScaled4Body(double* __restrict y, const double* const* x, const double* s,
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
    double e = y[i] + s0 * x0[i];
    e = e + s1 * x1[i];
    e = e + s2 * x2[i];
    y[i] = e + s3 * x3[i];
  }
}

MXB_INLINE void SubtractScaled4Body(double* __restrict y, const double* const* x, const double* s,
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
    double e = y[i] - s0 * x0[i];
    e = e - s1 * x1[i];
    e = e - s2 * x2[i];
    y[i] = e - s3 * x3[i];
  }
}

// The same loops compiled twice: for the baseline processor and with AVX2 (never
// "fma": a fused multiply-add would round once where the plain loop rounds twice).
__attribute__((target("avx2"))) void RunItemsAvx2(ProductJob& job) { RunItems(job); }
void RunItemsBaseline(ProductJob& job) { RunItems(job); }

__attribute__((target("avx2"))) void AddScaledAvx2(double* y, const double* x, double s,
                                                   std::ptrdiff_t count) {
  AddScaledBody(y, x, s, count);
}
void AddScaledBaseline(double* y, const double* x, double s, std::ptrdiff_t count) {
  AddScaledBody(y, x, s, count);
}
__attribute__((target("avx2"))) void SubtractScaledAvx2(double* y, const double* x, double s,
                                                        std::ptrdiff_t count) {
  SubtractScaledBody(y, x, s, count);
}
void SubtractScaledBaseline(double* y, const double* x, double s, std::ptrdiff_t count) {
  SubtractScaledBody(y, x, s, count);
}

__attribute__((target("avx2"))) void AddScaled4Avx2(double* y, const double* const* x,
                                                    const double* s, std::ptrdiff_t count) {
  AddScaled4Body(y, x, s, count);
}
void AddScaled4Baseline(double* y, const double* const* x, const double* s, std::ptrdiff_t count) {
  AddScaled4Body(y, x, s, count);
}
__attribute__((target("avx2"))) void SubtractScaled4Avx2(double* y, const double* const* x,
                                                         const double* s, std::ptrdiff_t count) {
  SubtractScaled4Body(y, x, s, count);
}
void SubtractScaled4Baseline(double* y, const double* const* x, const double* s,
                             std::ptrdiff_t count) {
  SubtractScaled4Body(y, x, s, count);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

std::atomic<bool> forceBaseline{false};
std::atomic<bool> adaptTeams{true};
std::atomic<bool> teamsForAnySize{false};

bool UseAvx2() { return HasAvx2() && !forceBaseline.load(std::memory_order_relaxed); }

// Teams start at this many multiply-adds in one piece of work (the products of a
// reduction step at order 400), and each member should get kThreadWork of them. On
// the shared machine the figures in docs/PERFORMANCE.md come from, smaller teams cost
// more than they save: the library's waiting threads spin between the pieces and
// take the cores the calling thread needs.
constexpr double kTeamWork = 6.4e7;
constexpr double kThreadWork = 4.0e6;

}  // namespace

void OrderedProduct(std::int32_t m, std::int32_t n, std::int32_t k, const double* a,
                    std::ptrdiff_t lda, const double* b, std::ptrdiff_t ldb, double* c,
                    std::ptrdiff_t ldc, int threads) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    for (std::int32_t i = 0; i < m; ++i) std::fill(c + i * ldc, c + i * ldc + n, 0.0);
    return;
  }
  ProductJob job{};
  job.m = m;
  job.n = n;
  job.k = k;
  job.a = a;
  job.lda = lda;
  job.b = b;
  job.ldb = ldb;
  job.c = c;
  job.ldc = ldc;
  job.wideStrips = n / kStrip;
  job.narrowStrip = n % kStrip >= 4;
  job.rowBlocks = (m + kRowBlock - 1) / kRowBlock;
  const bool avx2 = UseAvx2();
  auto body = [&job, avx2](int, int) {
    if (avx2) {
      RunItemsAvx2(job);
    } else {
      RunItemsBaseline(job);
    }
  };
  RunTeam(std::min(threads, job.rowBlocks), body);
}

void AddScaled(double* y, const double* x, double s, std::ptrdiff_t count) {
  if (UseAvx2()) {
    AddScaledAvx2(y, x, s, count);
  } else {
    AddScaledBaseline(y, x, s, count);
  }
}

void SubtractScaled(double* y, const double* x, double s, std::ptrdiff_t count) {
  if (UseAvx2()) {
    SubtractScaledAvx2(y, x, s, count);
  } else {
    SubtractScaledBaseline(y, x, s, count);
  }
}

void AddScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count) {
  if (UseAvx2()) {
    AddScaled4Avx2(y, x, s, count);
  } else {
    AddScaled4Baseline(y, x, s, count);
  }
}

void SubtractScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count) {
  if (UseAvx2()) {
    SubtractScaled4Avx2(y, x, s, count);
  } else {
    SubtractScaled4Baseline(y, x, s, count);
  }
}

int ThreadsFor(double work) {
  if (omp_in_parallel()) return 1;
  if (teamsForAnySize.load(std::memory_order_relaxed))
    return work > 0.0 ? omp_get_max_threads() : 1;
  if (work < kTeamWork) return 1;
  const double most = work / kThreadWork;
  return std::max(1, std::min(omp_get_max_threads(), static_cast<int>(most)));
}

void RunTeam(int threads, void (*body)(void* context, int t, int count), void* context) {
  if (threads <= 1 || omp_in_parallel()) {
    body(context, 0, 1);
    return;
  }
  // On a machine that others share, a team of every core waits at each join for
  // threads the system has put aside, and its spinning members keep the others from
  // running: the library sizes each team by the cores the load leaves free.
  // The setting belongs to the calling thread; it is put back for whoever runs next.
  const int wasDynamic = omp_get_dynamic();
  omp_set_dynamic(adaptTeams.load(std::memory_order_relaxed) ? 1 : 0);
  int raised = 0;
#pragma omp parallel num_threads(threads) reduction(| : raised)
  {
    const int t = omp_get_thread_num();
    // A pooled thread keeps the flags of whatever it ran before; only what it
    // raises for this body counts.
    if (t != 0) std::feclearexcept(FE_ALL_EXCEPT);
    body(context, t, omp_get_num_threads());
    if (t != 0) raised |= std::fetestexcept(FE_ALL_EXCEPT);
  }
  omp_set_dynamic(wasDynamic);
  if (raised != 0) std::feraiseexcept(raised);
}

const char* KernelName() { return UseAvx2() ? "avx2" : "sse2"; }

void ForceBaseline(bool on) { forceBaseline.store(on, std::memory_order_relaxed); }

void AdaptTeamsToLoad(bool on) { adaptTeams.store(on, std::memory_order_relaxed); }

void TeamsForAnySize(bool on) { teamsForAnySize.store(on, std::memory_order_relaxed); }

}  // namespace mxb::eigenkernels
