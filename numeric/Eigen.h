#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "numeric/Matrix.h"

namespace mxb {

// Real eigenvalues and unit eigenvectors of a square matrix, in two phases: an
// eigenvalue search (Householder reduction to Hessenberg form, then QR cycles by
// Gram-Schmidt with deflation and shift) and inverse iteration for the vectors.
// Every loop and sum runs in the order written here, every zero test is exact and
// the only tolerances are the ones the caller passes in. The routines report their
// progress (numeric/Progress.h) from their outer loops and stop with TaskCancelled
// when the person gives up.

// Upper Hessenberg form of the square matrix a by Householder similarity
// transformations. For each column k = 1 .. n - 2 that has a nonzero entry below its
// subdiagonal, the reflection matrix P is formed explicitly and applied as two dense
// products, W <- (P W) P, every entry summed over the whole width of P in order (only
// the identity part of P, which leaves rows and columns as they are, is passed over).
// The reflection vector is always W(k+1..n, k) plus its length in the first
// component, whatever the sign of W(k+1, k). Large orders split each step's products
// over a team (numeric/EigenKernels: the block of P packed once for all its threads,
// one team per step); the bits do not depend on how many threads.
Matrix ReduceToHessenberg(const Matrix& a);

struct EigenvalueSearch {
  std::int32_t order = 0;       // N0, the order of the matrix
  std::int32_t foundCount = 0;  // eigenvalues taken, 0 .. order
  // order by 1. Entry s holds the s-th eigenvalue taken; a slot that was never
  // used holds the shifts it collected while waiting, and is not reported.
  Matrix eigenvalues;
  // order by 1: the row, counted in the reduced matrix before any deflation, at
  // which eigenvalue s settled (0 for an unused slot).
  Matrix positions;
  std::int32_t cycles = 0;  // QR cycles made
};

// The eigenvalue phase. errorBound is the bound every change and neighbouring
// subdiagonal entry is compared with (the caller has already halved the typed
// value); a cycle limit of 1 or less makes exactly one cycle; when the smallest
// diagonal change of a cycle is at most shiftCriterion the active diagonal is
// shifted by the entry where it occurred.
EigenvalueSearch FindEigenvalues(const Matrix& a, double errorBound, std::int32_t cycleLimit,
                                 double shiftCriterion);

// What inverse iteration made of one eigenvalue.
enum class VectorStatus : int { Converged = 0, NotConverged = 1, Singular = -1 };

struct EigenvectorSearch {
  // order by foundCount: column k is the unit vector of eigenvalue k (the last iterate
  // when it did not converge, the random start vector when the shifted matrix was
  // singular).
  Matrix vectors;
  // foundCount by 1: 0 converged, 1 not converged, -1 singular.
  Matrix statuses;
  std::int32_t convergedCount = 0;
  std::vector<std::int32_t> solves;  // per eigenvalue, from index 0: solves made
};

// The eigenvector phase for every eigenvalue of `found` (found.foundCount >= 1). A is
// shifted beside each eigenvalue by additionalShift (away from A(p, p), where p
// is the eigenvalue's position), factored once with partial pivoting, and a start
// vector drawn from UniformRandom(seeds[k - 1]) is solved against the factors and
// normalised until the absolute values of its components change by at most
// errorBound, or cycleLimit solves were made (at least one).
// seeds holds one seed per eigenvalue.
EigenvectorSearch InverseIteration(const Matrix& a, const EigenvalueSearch& found,
                                   double errorBound, std::int32_t cycleLimit,
                                   double additionalShift, std::span<const std::uint32_t> seeds);

}  // namespace mxb
