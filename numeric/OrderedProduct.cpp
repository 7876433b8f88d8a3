#include "numeric/OrderedProduct.h"

#include <immintrin.h>

#include <algorithm>
#include <memory>

#include "numeric/Threads.h"
#include "numeric/kernels/Kernels.h"

namespace mxb {

namespace {

// The register tile (MR rows by NR columns of c) and the cache blocks: a KC-deep
// strip of b's NR columns stays in the first-level cache, an MC by KC block of a in
// the second, a KC by NC panel of b in the third.
constexpr int MR = kernels::kTileRows;
constexpr int NR = kernels::kTileCols;
constexpr int KC = 256;
constexpr int MC = 72;
constexpr int NC = 1024;

using Micro = kernels::TileKernel;

struct Problem {
  Micro micro;
  UpdateShape shape;
  const double* a;
  std::ptrdiff_t lda;
  const double* b;
  std::ptrdiff_t ldb;
  double* c;
  std::ptrdiff_t ldc;
  const std::int32_t* cRows;
  const std::int32_t* aRows;
  // c starts at 0.0: each thread clears the entries it owns before its first step.
  bool fromZero = false;

  double* Row(std::int32_t i) const {
    return c + (cRows != nullptr ? static_cast<std::ptrdiff_t>(cRows[i]) : i) * ldc;
  }
  const double* RowOfA(std::int32_t i) const {
    return a + (aRows != nullptr ? static_cast<std::ptrdiff_t>(aRows[i]) : i) * lda;
  }
};

// The packing buffers of one thread, kept from call to call: a fresh large block
// each time would cost its page faults on every update of an elimination.
struct Buffers {
  std::unique_ptr<double[]> a;
  std::unique_ptr<double[]> b;
  std::size_t aSize = 0;
  std::size_t bSize = 0;
};

Buffers& ThreadBuffers(std::int32_t m, std::int32_t n, std::int32_t k) {
  thread_local Buffers buf;
  const std::int32_t kc = std::min(k, KC);
  const auto mc = static_cast<std::size_t>(std::min((m + MR - 1) / MR * MR, MC));
  const auto nc = static_cast<std::size_t>(std::min((n + NR - 1) / NR * NR, NC));
  const std::size_t aSize = mc * static_cast<std::size_t>(kc);
  const std::size_t bSize = nc * static_cast<std::size_t>(kc);
  if (buf.aSize < aSize) {
    buf.a.reset(new double[aSize]);
    buf.aSize = aSize;
  }
  if (buf.bSize < bSize) {
    buf.b.reset(new double[bSize]);
    buf.bSize = bSize;
  }
  return buf;
}

// Strips of MR rows of a block of a; rows past the block's end repeat its last row,
// so that the padding lanes do what a real lane does and raise no flag of their own.
void PackA(const Problem& p, std::int32_t i0, std::int32_t mc, std::int32_t p0, std::int32_t kc,
           double* out) {
  for (std::int32_t s = 0; s < mc; s += MR) {
    const double* rows[MR];
    for (int r = 0; r < MR; ++r)
      rows[r] = p.RowOfA(i0 + std::min(s + r, mc - 1)) + p0;
    for (std::int32_t l = 0; l < kc; ++l)
      for (int r = 0; r < MR; ++r) *out++ = rows[r][l];
  }
}

// Strips of NR columns of a panel of b; columns past the end repeat its last column.
// The whole strips are filled a row of b at a time, so that b is read along its rows
// (rows far apart in memory, read a strip at a time, cost a cache miss each).
void PackB(const Problem& p, std::int32_t p0, std::int32_t kc, std::int32_t j0, std::int32_t nc,
           double* out) {
  const std::int32_t whole = nc / NR * NR;
  for (std::int32_t l = 0; l < kc; ++l) {
    const double* row = p.b + static_cast<std::ptrdiff_t>(p0 + l) * p.ldb + j0;
    double* dst = out + static_cast<std::ptrdiff_t>(l) * NR;
    for (std::int32_t s = 0; s < whole; s += NR) {
      for (int q = 0; q < NR; ++q) dst[q] = row[s + q];
      dst += static_cast<std::ptrdiff_t>(kc) * NR;
    }
  }
  if (whole == nc) return;
  std::int32_t cols[NR];
  for (int q = 0; q < NR; ++q) cols[q] = j0 + std::min(whole + q, nc - 1);
  double* dst = out + static_cast<std::ptrdiff_t>(whole) * kc;
  for (std::int32_t l = 0; l < kc; ++l) {
    const double* row = p.b + static_cast<std::ptrdiff_t>(p0 + l) * p.ldb;
    for (int q = 0; q < NR; ++q) dst[q] = row[cols[q]];
    dst += NR;
  }
}

void Tile(const Problem& p, std::int32_t i, std::int32_t mr, std::int32_t j, std::int32_t nr,
          std::int32_t kc, const double* ap, const double* bp) {
  double* rows[MR];
  if (mr == MR && nr == NR) {
    for (int r = 0; r < MR; ++r) rows[r] = p.Row(i + r) + j;
    p.micro(kc, ap, bp, rows);
    return;
  }
  // A partial tile works on a copy padded with repeats of its last row and column.
  alignas(32) double tile[MR][NR];
  for (int r = 0; r < MR; ++r) {
    const double* src = p.Row(i + std::min<std::int32_t>(r, mr - 1)) + j;
    for (int q = 0; q < NR; ++q) tile[r][q] = src[std::min<std::int32_t>(q, nr - 1)];
    rows[r] = tile[r];
  }
  p.micro(kc, ap, bp, rows);
  for (std::int32_t r = 0; r < mr; ++r) {
    double* dst = p.Row(i + r) + j;
    for (std::int32_t q = 0; q < nr; ++q) dst[q] = tile[r][q];
  }
}

// Asks for the rows of the tile of c at (i, j) ahead of the kernel, which must read
// them before its first step: c is too large to stay in the cache from one block of
// steps to the next.
void PrefetchTile(const Problem& p, std::int32_t i, std::int32_t mr, std::int32_t j, std::int32_t nr) {
  for (std::int32_t r = 0; r < mr; ++r) {
    const double* row = p.Row(i + r) + j;
    _mm_prefetch(reinterpret_cast<const char*>(row), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + nr - 1), _MM_HINT_T0);
  }
}

// Rows [i0, i1) and columns [j0, j1) of c, every step of l, on this thread.
void Serial(const Problem& p, std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) {
  const std::int32_t k = p.shape.k;
  if (p.fromZero) {
    for (std::int32_t i = i0; i < i1; ++i) std::fill(p.Row(i) + j0, p.Row(i) + j1, 0.0);
  }
  Buffers& buf = ThreadBuffers(i1 - i0, j1 - j0, k);
  for (std::int32_t jc = j0; jc < j1; jc += NC) {
    const std::int32_t nc = std::min(NC, j1 - jc);
    // Each entry meets the steps of l block after block, in order.
    for (std::int32_t pc = 0; pc < k; pc += KC) {
      const std::int32_t kc = std::min(KC, k - pc);
      PackB(p, pc, kc, jc, nc, buf.b.get());
      for (std::int32_t ic = i0; ic < i1; ic += MC) {
        const std::int32_t mc = std::min(MC, i1 - ic);
        PackA(p, ic, mc, pc, kc, buf.a.get());
        for (std::int32_t jr = 0; jr < nc; jr += NR) {
          const double* bp = buf.b.get() + static_cast<std::ptrdiff_t>(jr) * kc;
          for (std::int32_t ir = 0; ir < mc; ir += MR) {
            const double* ap = buf.a.get() + static_cast<std::ptrdiff_t>(ir) * kc;
            // The next tile: down the block, or at the top of the next strip.
            if (ir + MR < mc) {
              PrefetchTile(p, ic + ir + MR, std::min(MR, mc - ir - MR), jc + jr, std::min(NR, nc - jr));
            } else if (jr + NR < nc) {
              PrefetchTile(p, ic, std::min(MR, mc), jc + jr + NR, std::min(NR, nc - jr - NR));
            }
            Tile(p, ic + ir, std::min(MR, mc - ir), jc + jr, std::min(NR, nc - jr), kc, ap, bp);
          }
        }
      }
    }
  }
}

Problem MakeProblem(Accumulate op, UpdateShape shape, const double* a, std::ptrdiff_t lda,
                    const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                    const std::int32_t* cRows, const std::int32_t* aRows) {
  const kernels::KernelTable& k = kernels::Kernels();
  return {op == Accumulate::Subtract ? k.tileSubtract : k.tileAdd, shape, a, lda, b, ldb, c, ldc, cRows, aRows};
}

// Threads own whole entries: c is cut into a grid of blocks of whole tiles, more
// blocks than threads, taken as the threads come free (on a machine that is busy with
// other work a thread may stall or never come, and the others then take its share). Each block
// packs its own rows of a and columns of b, so a grid of r by q blocks reads a q
// times and b r times over; the grid is the one that reads least.
struct Grid {
  std::int32_t rowStrips = 1;
  std::int32_t colStrips = 1;
  std::int32_t rowParts = 1;
  std::int32_t colParts = 1;
};

std::int64_t TileCount(UpdateShape shape) {
  return static_cast<std::int64_t>((shape.m + MR - 1) / MR) * ((shape.n + NR - 1) / NR);
}

Grid GridFor(UpdateShape shape, int threads) {
  Grid g;
  g.rowStrips = (shape.m + MR - 1) / MR;
  g.colStrips = (shape.n + NR - 1) / NR;
  const std::int64_t want = std::min<std::int64_t>(TileCount(shape), std::int64_t{3} * threads);
  double least = -1.0;
  for (std::int64_t r = 1; r <= std::min<std::int64_t>(g.rowStrips, want); ++r) {
    const std::int64_t q = std::min<std::int64_t>(g.colStrips, (want + r - 1) / r);
    if (r * q < std::min<std::int64_t>(want, threads)) continue;
    const double read = static_cast<double>(q) * shape.m + static_cast<double>(r) * shape.n;
    if (least < 0.0 || read < least) {
      least = read;
      g.rowParts = static_cast<std::int32_t>(r);
      g.colParts = static_cast<std::int32_t>(q);
    }
  }
  return g;
}

// Part `part` of `parts` is strips [part * strips / parts, (part + 1) * strips / parts).
std::int32_t PartBound(std::int32_t part, std::int32_t parts, std::int32_t strips, std::int32_t width,
                       std::int32_t extent) {
  const std::int64_t s = static_cast<std::int64_t>(strips) * part / parts;
  return static_cast<std::int32_t>(std::min<std::int64_t>(s * width, extent));
}

void RunSplit(const Problem& p, int threads, TeamLoad load) {
  const UpdateShape shape = p.shape;
  threads = static_cast<int>(std::min<std::int64_t>(threads, TileCount(shape)));
  // The grid is cut for the team the load leaves, not for the one asked: cut for
  // every core and run by the calling thread alone, the blocks of the normal
  // equations took a third longer than on one thread.
  threads = TeamSize(threads, load);
  load = TeamLoad::Fixed;
  if (threads <= 1) {
    Serial(p, 0, shape.m, 0, shape.n);
    return;
  }
  const Grid g = GridFor(shape, threads);
  RunParts(
      threads, std::int64_t{g.rowParts} * g.colParts,
      [&](std::int64_t part, int) {
        const auto pr = static_cast<std::int32_t>(part / g.colParts);
        const auto pq = static_cast<std::int32_t>(part % g.colParts);
        const std::int32_t i0 = PartBound(pr, g.rowParts, g.rowStrips, MR, shape.m);
        const std::int32_t i1 = PartBound(pr + 1, g.rowParts, g.rowStrips, MR, shape.m);
        const std::int32_t j0 = PartBound(pq, g.colParts, g.colStrips, NR, shape.n);
        const std::int32_t j1 = PartBound(pq + 1, g.colParts, g.colStrips, NR, shape.n);
        if (i0 >= i1 || j0 >= j1) return;
        // A thread that cannot get its buffers throws; the team carries it out.
        Serial(p, i0, i1, j0, j1);
      },
      load);
}

}  // namespace

void OrderedUpdateSerial(Accumulate op, UpdateShape shape, const double* a, std::ptrdiff_t lda,
                         const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                         const std::int32_t* cRows, const std::int32_t* aRows) {
  if (shape.m <= 0 || shape.n <= 0 || shape.k <= 0) return;
  const Problem p = MakeProblem(op, shape, a, lda, b, ldb, c, ldc, cRows, aRows);
  Serial(p, 0, shape.m, 0, shape.n);
}

void OrderedUpdate(Accumulate op, UpdateShape shape, const double* a, std::ptrdiff_t lda,
                   const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                   const std::int32_t* cRows, const std::int32_t* aRows) {
  if (shape.m <= 0 || shape.n <= 0 || shape.k <= 0) return;
  const double work = static_cast<double>(shape.m) * shape.n * shape.k;
  const int threads = ThreadsFor(work, TileCount(shape));
  const Problem p = MakeProblem(op, shape, a, lda, b, ldb, c, ldc, cRows, aRows);
  RunSplit(p, threads, TeamLoad::Leave);
}

void OrderedUpdateOn(int threads, TeamLoad load, Accumulate op, UpdateShape shape, const double* a,
                     std::ptrdiff_t lda, const double* b, std::ptrdiff_t ldb, double* c,
                     std::ptrdiff_t ldc) {
  if (shape.m <= 0 || shape.n <= 0 || shape.k <= 0) return;
  const Problem p = MakeProblem(op, shape, a, lda, b, ldb, c, ldc, nullptr, nullptr);
  RunSplit(p, threads, load);
}

void OrderedProduct(UpdateShape shape, const double* a, std::ptrdiff_t lda, const double* b,
                    std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc, int threads,
                    TeamLoad load) {
  if (shape.m <= 0 || shape.n <= 0) return;
  // Every sum starts at 0.0, so the first step of each entry is 0.0 + a b; the
  // threads clear their own entries.
  if (shape.k <= 0) {
    for (std::int32_t i = 0; i < shape.m; ++i) std::fill(c + i * ldc, c + i * ldc + shape.n, 0.0);
    return;
  }
  Problem p = MakeProblem(Accumulate::Add, shape, a, lda, b, ldb, c, ldc, nullptr, nullptr);
  p.fromZero = true;
  RunSplit(p, threads, load);
}

}  // namespace mxb
