// The AVX-512 kernels: the tile in eight-lane vectors, a row of it in one register;
// the strips and rows are AVX2's.
#include <immintrin.h>

#include "numeric/kernels/Kernels.h"

namespace mxb::kernels {

namespace {

// Updates a 6 by 8 tile of c with kc products in turn, holding each row in one 512-bit register
// through the loop and storing it at the end. The table built below takes its other kernels from
// Avx2Kernels, so a processor needs both AVX2 and AVX-512F to run the whole set.
template <bool kSubtract>
__attribute__((target("avx512f"))) void Tile(int kc, const double* ap, const double* bp, double* const* c) {
  // Eight columns fill one register exactly; another tile width would need different loads and
  // stores.
  static_assert(kTileRows == 6 && kTileCols == 8);
  __m512d x0 = _mm512_loadu_pd(c[0]), x1 = _mm512_loadu_pd(c[1]), x2 = _mm512_loadu_pd(c[2]);
  __m512d x3 = _mm512_loadu_pd(c[3]), x4 = _mm512_loadu_pd(c[4]), x5 = _mm512_loadu_pd(c[5]);
  for (int l = 0; l < kc; ++l, ap += kTileRows, bp += kTileCols) {
    const __m512d b0 = _mm512_loadu_pd(bp);
#define MXB_ROW(r)                                                    \
  {                                                                   \
    const __m512d ar = _mm512_set1_pd(ap[r]);                         \
    if constexpr (kSubtract) {                                        \
      x##r = _mm512_sub_pd(x##r, _mm512_mul_pd(ar, b0));              \
    } else {                                                          \
      x##r = _mm512_add_pd(x##r, _mm512_mul_pd(ar, b0));              \
    }                                                                 \
  }
    MXB_ROW(0) MXB_ROW(1) MXB_ROW(2) MXB_ROW(3) MXB_ROW(4) MXB_ROW(5)
#undef MXB_ROW
  }
  _mm512_storeu_pd(c[0], x0), _mm512_storeu_pd(c[1], x1), _mm512_storeu_pd(c[2], x2);
  _mm512_storeu_pd(c[3], x3), _mm512_storeu_pd(c[4], x4), _mm512_storeu_pd(c[5], x5);
}

}  // namespace

// Only addresses are taken here, so the table can be built on a processor without AVX-512.
KernelTable Avx512Kernels() { return WithTile(Avx2Kernels(), KernelSet::Avx512, &Tile<false>, &Tile<true>); }

}  // namespace mxb::kernels
