#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mxb::kernels {

// The vector loops of the fast routines, one set per instruction set, each in a file
// of its own with a plain C++ version of every loop beside them. Every loop computes
// each entry by exactly the multiplications, additions and divisions of the plain
// loops, in their order, each rounded on its own and none fused; the lanes of a
// vector are different entries. So every set gives the same bits, and which one is
// fastest depends on the core.

// The register tile of the ordered product: kTileRows by kTileCols entries of c.
constexpr int kTileRows = 6;
constexpr int kTileCols = 8;
// The columns of an elimination strip that the strip kernel takes in one pass.
constexpr std::int32_t kStripWidth = 16;

// c[r][q] (r < kTileRows, q < kTileCols) takes kc products in turn, c = c + a b or
// c - a b: ap holds kTileRows entries of a per step, bp kTileCols entries of b.
using TileKernel = void (*)(int kc, const double* ap, const double* bp, double* const* c);

// The best pivot candidate that a strip's step found among its rows: the magnitude
// (0 and -1 when none) and the row.
struct StripBest {
  double g = 0.0;
  std::int32_t at = -1;
};

// One Gauss-Jordan step on a strip of kStripWidth columns from column a, rows
// [r0, r1) but the pivot row p: each row's multiplier fi = x[lane] / d goes to
// f[i * ldf], its strip takes x[j] = x[j] - fi * y[j] for every column but the lane
// (y is the pivot row's strip with the lane set to zero, so the lane takes 0 * 0 in
// the same pass), and its lane is set to -fi. When `search` is set, the rows with
// used[i] == 0 are searched for the first strictly largest magnitude of the next
// column.
using StripKernel = StripBest (*)(double* w, std::ptrdiff_t ldw, std::int32_t r0, std::int32_t r1, std::int32_t p,
                                  std::int32_t a, std::int32_t lane, const double* y, double d, double* f,
                                  std::ptrdiff_t ldf, const char* used, bool search);

// x[j] = x[j] + f * y[j] (or - f * y[j]) for j < count.
using RowKernel = void (*)(double* x, const double* y, double f, std::ptrdiff_t count);
// Four such updates in their order, f[0] y[0] first, in one pass over x.
using Row4Kernel = void (*)(double* x, const double* const y[4], const double f[4], std::ptrdiff_t count);
// x[j] = y[j] / d for j < count (x may be y).
using DivideKernel = void (*)(double* x, const double* y, double d, std::ptrdiff_t count);

enum class KernelSet {
  Avx512,      // the tile in eight-lane vectors, a row of it in one register; AVX2 rows
  Avx2,        // four-lane vectors, the 6 by 8 tile at once
  Avx2Halves,  // AVX2, the tile in two-lane vectors and two passes of 3 rows by 8, for
               // cores that split every four-lane operation into two halves anyway
  Sse2,        // two-lane vectors, every x86-64 processor
  Plain,       // plain C++ loops, as the compiler makes them for the baseline
};

struct KernelTable {
  KernelSet set;
  TileKernel tileAdd;
  TileKernel tileSubtract;
  StripKernel strip;
  RowKernel addMultiple;
  RowKernel subtractMultiple;
  Row4Kernel addMultiples4;
  Row4Kernel subtractMultiples4;
  DivideKernel divideInto;
};

// The table in use: the processor's best set, chosen once from its features, unless
// the tests or the benchmarks force another.
const KernelTable& Kernels();
// The set the processor gets.
KernelSet BestKernelSet();
// The sets this processor can run, the best first.
std::vector<KernelSet> AvailableKernelSets();
// "avx512", "avx2", "avx2-halves", "sse2" or "plain".
const char* KernelSetName(KernelSet set);
// For the tests and benchmarks: run this set (one of the available ones), or with
// std::nullopt the processor's own again.
void ForceKernelSet(std::optional<KernelSet> set);

// A set that takes another's table but for its own tile.
inline KernelTable WithTile(KernelTable base, KernelSet set, TileKernel add, TileKernel subtract) {
  base.set = set;
  base.tileAdd = add;
  base.tileSubtract = subtract;
  return base;
}

// The tables of the sets, one per file.
KernelTable Avx512Kernels();
KernelTable Avx2Kernels();
KernelTable Avx2HalvesKernels();
KernelTable Sse2Kernels();
KernelTable PlainKernels();

}  // namespace mxb::kernels
