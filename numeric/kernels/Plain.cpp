// The plain C++ kernels: every loop as written, for the compiler to make what it can
// of for the baseline processor.
#include "numeric/kernels/Kernels.h"
#include "numeric/kernels/Loops.h"

namespace mxb::kernels {

namespace {

// Each of the kc steps takes kTileRows values from ap and kTileCols from bp and applies their
// outer product to the tile. With kc = 0 the tile is written back as it was read.
template <bool kSubtract>
void Tile(int kc, const double* ap, const double* bp, double* const* c) {
  // The sums build up in this local copy, and c is written only after the last step. The whole
  // tile is read and stored, so every c[r] needs kTileCols entries.
  double x[kTileRows][kTileCols];
  for (int r = 0; r < kTileRows; ++r)
    for (int q = 0; q < kTileCols; ++q) x[r][q] = c[r][q];
  for (int l = 0; l < kc; ++l, ap += kTileRows, bp += kTileCols) {
    for (int r = 0; r < kTileRows; ++r) {
      for (int q = 0; q < kTileCols; ++q) {
        if constexpr (kSubtract) {
          x[r][q] = x[r][q] - ap[r] * bp[q];
        } else {
          x[r][q] = x[r][q] + ap[r] * bp[q];
        }
      }
    }
  }
  for (int r = 0; r < kTileRows; ++r)
    for (int q = 0; q < kTileCols; ++q) c[r][q] = x[r][q];
}

StripBest Strip(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p, std::int32_t a,
                std::int32_t lane, const double* y, double d, double* f, std::ptrdiff_t ldf, const char* used,
                bool search) {
  // StripRows drives the rows and calls back with a row pointer x and its factor fi, and only this
  // update differs between kernel sets.
  return loops::StripRows(w, ldw, r0, r1, p, a, lane, d, f, ldf, used, search, [&](double* x, double fi) {
    // The lane takes 0 * 0 as in the vectors, and is overwritten after.
    for (std::int32_t j = 0; j < kStripWidth; ++j) x[j] = x[j] - (j == lane ? 0.0 : fi) * y[j];
  });
}

template <bool kSubtract>
void Row(double* x, const double* y, double f, std::ptrdiff_t count) {
  loops::Row<kSubtract>(x, y, f, count);
}

template <bool kSubtract>
void Row4(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count) {
  loops::Row4<kSubtract>(x, y, f, count);
}

void Divide(double* x, const double* y, double d, std::ptrdiff_t count) { loops::Divide(x, y, d, count); }

}  // namespace

KernelTable PlainKernels() {
  // In each pair the adding form precedes the subtracting one. Both have the same type, so a swap
  // would still compile.
  return {KernelSet::Plain, &Tile<false>, &Tile<true>, &Strip, &Row<false>, &Row<true>, &Row4<false>, &Row4<true>,
          &Divide};
}

}  // namespace mxb::kernels
