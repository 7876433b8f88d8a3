#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/Threads.h"

namespace mxb {

// The one kernel behind the fast product, eliminations and orthogonalisation:
//
//   c(i, j) = c(i, j) + a(i, l) * b(l, j)   (or -), for l = 0, 1, ..., k - 1 in turn,
//
// every product and every add rounded on its own, so each entry of c goes through
// exactly the operations, in exactly the order, of the plain triple loop. The speed
// comes from what leaves each entry's sequence alone: packing a and b into cache-sized
// blocks, a register tile of 6 by 8 entries whose lanes are different entries (in the
// vectors of the kernel set in use, numeric/kernels), and threads that each own
// whole entries. No multiply is fused with its add.
//
// Matrices are row-major with leading dimensions (the distance between rows, in
// doubles). When cRows is given, row i of c starts at c + cRows[i] * ldc instead
// of c + i * ldc, for updates that pass over some rows; aRows does the same for a.
enum class Accumulate { Add, Subtract };

struct UpdateShape {
  std::int32_t m = 0;  // rows of c and a
  std::int32_t n = 0;  // columns of c and b
  std::int32_t k = 0;  // columns of a, rows of b
};

void OrderedUpdate(Accumulate op, UpdateShape shape, const double* a, std::ptrdiff_t lda,
                   const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                   const std::int32_t* cRows = nullptr, const std::int32_t* aRows = nullptr);

// The same, on one thread whatever the size: for callers that run their own team.
void OrderedUpdateSerial(Accumulate op, UpdateShape shape, const double* a, std::ptrdiff_t lda,
                         const double* b, std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc,
                         const std::int32_t* cRows = nullptr, const std::int32_t* aRows = nullptr);

// The same, for callers that size their teams themselves: at most `threads` threads,
// their team meeting the machine's load as `load` says.
void OrderedUpdateOn(int threads, TeamLoad load, Accumulate op, UpdateShape shape, const double* a,
                     std::ptrdiff_t lda, const double* b, std::ptrdiff_t ldb, double* c,
                     std::ptrdiff_t ldc);

// c = a b, every entry's sum started at 0.0:
//
//   c(i, j) = 0.0 + a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + ... + a(i, k - 1) * b(k - 1, j),
//
// added from the left (with k = 0, c is all zeros); c must not overlap a or b. For
// callers that size their teams themselves: at most `threads` threads, their team
// meeting the machine's load as `load` says.
void OrderedProduct(UpdateShape shape, const double* a, std::ptrdiff_t lda, const double* b,
                    std::ptrdiff_t ldb, double* c, std::ptrdiff_t ldc, int threads,
                    TeamLoad load = TeamLoad::Leave);

}  // namespace mxb
