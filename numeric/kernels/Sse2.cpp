// The SSE2 kernels, for every x86-64 processor: two-lane vectors.
#include <immintrin.h>

#include "numeric/kernels/Kernels.h"
#include "numeric/kernels/Loops.h"

namespace mxb::kernels {

namespace {

// SSE2 has 16 two-lane registers, so the tile's 8 columns go in two halves of 4, each
// half taking all kc steps in turn.
template <bool kSubtract>
void TileHalf(int kc, const double* ap, const double* bp, double* const* c, int q0) {
  // For each row, x holds columns q0 and q0 + 1, and y holds q0 + 2 and q0 + 3.
  __m128d x[kTileRows], y[kTileRows];
  for (int r = 0; r < kTileRows; ++r) {
    x[r] = _mm_loadu_pd(c[r] + q0);
    y[r] = _mm_loadu_pd(c[r] + q0 + 2);
  }
  // One offset is enough, since bp then moves by whole steps of kTileCols: with q0 = 4 the steps
  // read entries 4 to 7, then 12 to 15.
  bp += q0;
  for (int l = 0; l < kc; ++l, ap += kTileRows, bp += kTileCols) {
    const __m128d b0 = _mm_loadu_pd(bp);
    const __m128d b1 = _mm_loadu_pd(bp + 2);
    for (int r = 0; r < kTileRows; ++r) {
      const __m128d ar = _mm_set1_pd(ap[r]);
      if constexpr (kSubtract) {
        x[r] = _mm_sub_pd(x[r], _mm_mul_pd(ar, b0));
        y[r] = _mm_sub_pd(y[r], _mm_mul_pd(ar, b1));
      } else {
        x[r] = _mm_add_pd(x[r], _mm_mul_pd(ar, b0));
        y[r] = _mm_add_pd(y[r], _mm_mul_pd(ar, b1));
      }
    }
  }
  for (int r = 0; r < kTileRows; ++r) {
    _mm_storeu_pd(c[r] + q0, x[r]);
    _mm_storeu_pd(c[r] + q0 + 2, y[r]);
  }
}

template <bool kSubtract>
void Tile(int kc, const double* ap, const double* bp, double* const* c) {
  // The halves at 0 and 4 cover exactly 8 columns; another width would leave columns out or run
  // past the row.
  static_assert(kTileCols == 8);
  TileHalf<kSubtract>(kc, ap, bp, c, 0);
  TileHalf<kSubtract>(kc, ap, bp, c, 4);
}

StripBest Strip(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p, std::int32_t a,
                std::int32_t lane, const double* y, double d, double* f, std::ptrdiff_t ldf, const char* used,
                bool search) {
  const loops::StripMask mask(lane);
  // y is loaded once, so every row is updated with the values it held on entry.
  __m128d yv[kStripWidth / 2], mv[kStripWidth / 2];
  for (std::int32_t q = 0; q < kStripWidth / 2; ++q) {
    yv[q] = _mm_loadu_pd(y + 2 * q);
    // This load needs a 16-byte aligned address, unlike the unaligned loads used for y and the
    // rows.
    mv[q] = _mm_load_pd(mask.Lanes() + 2 * q);
  }
  return loops::StripRows(w, ldw, r0, r1, p, a, lane, d, f, ldf, used, search, [&](double* x, double fi) {
    // The mask is applied to the factor before the multiply, so a cleared lane subtracts 0.0 times
    // its y entry without a branch.
    const __m128d fb = _mm_set1_pd(fi);
    for (std::int32_t q = 0; q < kStripWidth / 2; ++q)
      _mm_storeu_pd(x + 2 * q, _mm_sub_pd(_mm_loadu_pd(x + 2 * q), _mm_mul_pd(_mm_and_pd(fb, mv[q]), yv[q])));
  });
}

template <bool kSubtract>
void Row(double* x, const double* y, double f, std::ptrdiff_t count) {
  const __m128d fv = _mm_set1_pd(f);
  std::ptrdiff_t j = 0;
  // Only full pairs are taken here: with count = 5, j stops at 4 and the scalar loop does the last
  // entry.
  for (; j + 2 <= count; j += 2) {
    const __m128d t = _mm_mul_pd(fv, _mm_loadu_pd(y + j));
    const __m128d v = _mm_loadu_pd(x + j);
    _mm_storeu_pd(x + j, kSubtract ? _mm_sub_pd(v, t) : _mm_add_pd(v, t));
  }
  loops::Row<kSubtract>(x + j, y + j, f, count - j);
}

template <bool kSubtract>
void Row4(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count) {
  const __m128d f0 = _mm_set1_pd(f[0]), f1 = _mm_set1_pd(f[1]), f2 = _mm_set1_pd(f[2]), f3 = _mm_set1_pd(f[3]);
  std::ptrdiff_t j = 0;
  for (; j + 2 <= count; j += 2) {
    // The four products go onto e one after another, from f[0] to f[3]. Adding them together first
    // would round differently.
    __m128d e = _mm_loadu_pd(x + j);
    const __m128d t0 = _mm_mul_pd(f0, _mm_loadu_pd(y[0] + j));
    e = kSubtract ? _mm_sub_pd(e, t0) : _mm_add_pd(e, t0);
    const __m128d t1 = _mm_mul_pd(f1, _mm_loadu_pd(y[1] + j));
    e = kSubtract ? _mm_sub_pd(e, t1) : _mm_add_pd(e, t1);
    const __m128d t2 = _mm_mul_pd(f2, _mm_loadu_pd(y[2] + j));
    e = kSubtract ? _mm_sub_pd(e, t2) : _mm_add_pd(e, t2);
    const __m128d t3 = _mm_mul_pd(f3, _mm_loadu_pd(y[3] + j));
    _mm_storeu_pd(x + j, kSubtract ? _mm_sub_pd(e, t3) : _mm_add_pd(e, t3));
  }
  // All four source rows move on by the same j as x, so the scalar tail stays in step; it has at
  // most one entry.
  const double* const rest[4] = {y[0] + j, y[1] + j, y[2] + j, y[3] + j};
  loops::Row4<kSubtract>(x + j, rest, f, count - j);
}

void Divide(double* x, const double* y, double d, std::ptrdiff_t count) {
  const __m128d dv = _mm_set1_pd(d);
  std::ptrdiff_t j = 0;
  // Each entry is really divided, because multiplying by 1 / d would round twice and could change
  // the last bit.
  for (; j + 2 <= count; j += 2) _mm_storeu_pd(x + j, _mm_div_pd(_mm_loadu_pd(y + j), dv));
  loops::Divide(x + j, y + j, d, count - j);
}

}  // namespace

KernelTable Sse2Kernels() {
  return {KernelSet::Sse2, &Tile<false>, &Tile<true>, &Strip, &Row<false>, &Row<true>, &Row4<false>, &Row4<true>,
          &Divide};
}

}  // namespace mxb::kernels
