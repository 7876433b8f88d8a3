// The AVX2 kernels: four-lane vectors, and the tile in two-lane vectors for cores that
// split four-lane operations. Never "fma": a fused multiply-add would round once where
// the plain loop rounds twice.
#include <immintrin.h>

#include "numeric/kernels/Kernels.h"
#include "numeric/kernels/Loops.h"

// Updates matrix entries with AVX2: a 6 by 8 product tile, a Gauss-Jordan step on a 16-column
// strip, and the row updates and division. The tiles and the strip update use intrinsics, while
// the row loops and the strip's walk over its rows come from Loops.h and are compiled here for
// AVX2. The two functions at the end gather the kernels into tables. The target is set per
// function, so building a table needs no AVX2, but calling its kernels does.
#define MXB_AVX2 __attribute__((target("avx2")))

namespace mxb::kernels {

namespace {

// Keeps the 48 entries of c in twelve registers through the loop, x for columns 0 to 3 and y for 4
// to 7, and stores them once at the end. The rows of c must therefore not overlap; with kc 0 they
// are written back unchanged.
template <bool kSubtract>
MXB_AVX2 void Tile(int kc, const double* ap, const double* bp, double* const* c) {
  static_assert(kTileRows == 6 && kTileCols == 8);
  __m256d x0 = _mm256_loadu_pd(c[0]), y0 = _mm256_loadu_pd(c[0] + 4);
  __m256d x1 = _mm256_loadu_pd(c[1]), y1 = _mm256_loadu_pd(c[1] + 4);
  __m256d x2 = _mm256_loadu_pd(c[2]), y2 = _mm256_loadu_pd(c[2] + 4);
  __m256d x3 = _mm256_loadu_pd(c[3]), y3 = _mm256_loadu_pd(c[3] + 4);
  __m256d x4 = _mm256_loadu_pd(c[4]), y4 = _mm256_loadu_pd(c[4] + 4);
  __m256d x5 = _mm256_loadu_pd(c[5]), y5 = _mm256_loadu_pd(c[5] + 4);
  for (int l = 0; l < kc; ++l, ap += kTileRows, bp += kTileCols) {
    const __m256d b0 = _mm256_loadu_pd(bp);
    const __m256d b1 = _mm256_loadu_pd(bp + 4);
// Product and sum stay separate operations, each rounded on its own. At l = 2, row 1 takes ap[13]
// times bp[16] to bp[23], so c[1][5] gets ap[13] * bp[21], in y1.
#define MXB_ROW(r)                                                    \
  {                                                                   \
    const __m256d ar = _mm256_broadcast_sd(ap + (r));                 \
    if constexpr (kSubtract) {                                        \
      x##r = _mm256_sub_pd(x##r, _mm256_mul_pd(ar, b0));              \
      y##r = _mm256_sub_pd(y##r, _mm256_mul_pd(ar, b1));              \
    } else {                                                          \
      x##r = _mm256_add_pd(x##r, _mm256_mul_pd(ar, b0));              \
      y##r = _mm256_add_pd(y##r, _mm256_mul_pd(ar, b1));              \
    }                                                                 \
  }
    MXB_ROW(0) MXB_ROW(1) MXB_ROW(2) MXB_ROW(3) MXB_ROW(4) MXB_ROW(5)
#undef MXB_ROW
  }
  _mm256_storeu_pd(c[0], x0), _mm256_storeu_pd(c[0] + 4, y0);
  _mm256_storeu_pd(c[1], x1), _mm256_storeu_pd(c[1] + 4, y1);
  _mm256_storeu_pd(c[2], x2), _mm256_storeu_pd(c[2] + 4, y2);
  _mm256_storeu_pd(c[3], x3), _mm256_storeu_pd(c[3] + 4, y3);
  _mm256_storeu_pd(c[4], x4), _mm256_storeu_pd(c[4] + 4, y4);
  _mm256_storeu_pd(c[5], x5), _mm256_storeu_pd(c[5] + 4, y5);
}

// The tile in two-lane vectors, three rows at a time: twelve sums and the four vectors
// of b fill the sixteen registers, and a row's entry of a is loaded for two lanes
// without a separate broadcast. On cores that split four-lane operations into two
// halves, the broadcasts of the four-lane tile are what holds it back.
template <bool kSubtract>
MXB_AVX2 void HalvesRows(int kc, const double* ap, const double* bp, double* const* c) {
  __m128d x[3][4];
  for (int r = 0; r < 3; ++r)
    for (int q = 0; q < 4; ++q) x[r][q] = _mm_loadu_pd(c[r] + 2 * q);
  // ap steps over all six rows although three are used: the packing is that of the full tile.
  for (int l = 0; l < kc; ++l, ap += kTileRows, bp += kTileCols) {
    const __m128d b0 = _mm_loadu_pd(bp), b1 = _mm_loadu_pd(bp + 2), b2 = _mm_loadu_pd(bp + 4),
                  b3 = _mm_loadu_pd(bp + 6);
#define MXB_ROW(r)                                                  \
  {                                                                 \
    const __m128d ar = _mm_loaddup_pd(ap + (r));                    \
    if constexpr (kSubtract) {                                      \
      x[r][0] = _mm_sub_pd(x[r][0], _mm_mul_pd(ar, b0));            \
      x[r][1] = _mm_sub_pd(x[r][1], _mm_mul_pd(ar, b1));            \
      x[r][2] = _mm_sub_pd(x[r][2], _mm_mul_pd(ar, b2));            \
      x[r][3] = _mm_sub_pd(x[r][3], _mm_mul_pd(ar, b3));            \
    } else {                                                        \
      x[r][0] = _mm_add_pd(x[r][0], _mm_mul_pd(ar, b0));            \
      x[r][1] = _mm_add_pd(x[r][1], _mm_mul_pd(ar, b1));            \
      x[r][2] = _mm_add_pd(x[r][2], _mm_mul_pd(ar, b2));            \
      x[r][3] = _mm_add_pd(x[r][3], _mm_mul_pd(ar, b3));            \
    }                                                               \
  }
    MXB_ROW(0) MXB_ROW(1) MXB_ROW(2)
#undef MXB_ROW
  }
  for (int r = 0; r < 3; ++r)
    for (int q = 0; q < 4; ++q) _mm_storeu_pd(c[r] + 2 * q, x[r][q]);
}

template <bool kSubtract>
void HalvesTile(int kc, const double* ap, const double* bp, double* const* c) {
  // The two passes update different rows of c from the same b; ap + 3 makes the second read
  // entries 3 to 5 of each step.
  HalvesRows<kSubtract>(kc, ap, bp, c);
  HalvesRows<kSubtract>(kc, ap + 3, bp, c + 3);
}

// Loads what is the same for each row, then lets loops::StripRows compute the multipliers and
// search for the next pivot. With search set it reads x[lane + 1] after the update, so lane must
// be below 15 for that column to lie in the strip.
MXB_AVX2 StripBest Strip(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                         std::int32_t a, std::int32_t lane, const double* y, double d, double* f, std::ptrdiff_t ldf,
                         const char* used, bool search) {
  static_assert(kStripWidth == 16);
  const loops::StripMask mask(lane);
  const double* mb = mask.Lanes();
  const __m256d y0 = _mm256_loadu_pd(y), y1 = _mm256_loadu_pd(y + 4), y2 = _mm256_loadu_pd(y + 8),
                y3 = _mm256_loadu_pd(y + 12);
  // The aligned loads rely on StripMask aligning its bits to 64 bytes. With lane 5 the second
  // entry of m1 is zero and the other fifteen are all ones.
  const __m256d m0 = _mm256_load_pd(mb), m1 = _mm256_load_pd(mb + 4), m2 = _mm256_load_pd(mb + 8),
                m3 = _mm256_load_pd(mb + 12);
  return loops::StripRows(w, ldw, r0, r1, p, a, lane, d, f, ldf, used, search, [&](double* x, double fi) MXB_AVX2 {
    // The mask turns the lane's multiplier into 0, so even an infinite fi meets the zero in y as 0
    // * 0 and raises no invalid-operation flag. StripRows then overwrites that lane with -fi.
    const __m256d fb = _mm256_set1_pd(fi);
    _mm256_storeu_pd(x, _mm256_sub_pd(_mm256_loadu_pd(x), _mm256_mul_pd(_mm256_and_pd(fb, m0), y0)));
    _mm256_storeu_pd(x + 4, _mm256_sub_pd(_mm256_loadu_pd(x + 4), _mm256_mul_pd(_mm256_and_pd(fb, m1), y1)));
    _mm256_storeu_pd(x + 8, _mm256_sub_pd(_mm256_loadu_pd(x + 8), _mm256_mul_pd(_mm256_and_pd(fb, m2), y2)));
    _mm256_storeu_pd(x + 12, _mm256_sub_pd(_mm256_loadu_pd(x + 12), _mm256_mul_pd(_mm256_and_pd(fb, m3), y3)));
  });
}

// The row loops as written, which the compiler turns into four-lane vectors.
template <bool kSubtract>
MXB_AVX2 void Row(double* x, const double* y, double f, std::ptrdiff_t count) {
  loops::Row<kSubtract>(x, y, f, count);
}

template <bool kSubtract>
MXB_AVX2 void Row4(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count) {
  loops::Row4<kSubtract>(x, y, f, count);
}

// Divides each entry by d; multiplying by 1 / d instead would round twice and change bits.
MXB_AVX2 void Divide(double* x, const double* y, double d, std::ptrdiff_t count) { loops::Divide(x, y, d, count); }

}  // namespace

// The entries follow the field order of KernelTable. The add and subtract kernels share a type, so
// a swapped pair would still compile.
KernelTable Avx2Kernels() {
  return {KernelSet::Avx2, &Tile<false>, &Tile<true>, &Strip, &Row<false>, &Row<true>, &Row4<false>, &Row4<true>,
          &Divide};
}

KernelTable Avx2HalvesKernels() {
  return WithTile(Avx2Kernels(), KernelSet::Avx2Halves, &HalvesTile<false>, &HalvesTile<true>);
}

}  // namespace mxb::kernels
