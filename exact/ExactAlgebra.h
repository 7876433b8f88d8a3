#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exact/RationalMatrix.h"

namespace mxb {

// Exact linear algebra on rational matrices. Every routine is a pure function; the
// long ones report their progress from their outer loops (numeric/Progress.h), so a
// person can cancel them. Eliminations that only need a determinant or an inverse
// work fraction-free on integer rows (Bareiss), which keeps every intermediate
// number a minor of the matrix and so as small as the result.

// The determinant of a square matrix.
Rational ExactDeterminant(const RationalMatrix& a);

// The inverse of a square matrix; nothing when it is singular.
std::optional<RationalMatrix> ExactInverse(const RationalMatrix& a);

// The adjoint (transposed cofactors) of a square matrix, singular ones included.
RationalMatrix ExactAdjoint(const RationalMatrix& a);

RationalMatrix ExactSum(const RationalMatrix& a, const RationalMatrix& b);
RationalMatrix ExactDifference(const RationalMatrix& a, const RationalMatrix& b);
RationalMatrix ExactProduct(const RationalMatrix& a, const RationalMatrix& b);
RationalMatrix ExactTranspose(const RationalMatrix& a);

// P A = L U by Gaussian elimination, the rule of the 64-bit factors on exact values:
// with pivoting only a strictly larger magnitude moves the pivot (ties keep the upper
// row) and a column that is zero on and below the diagonal is passed over; without
// pivoting a zero diagonal entry with a nonzero entry below it stops the
// factorization.
struct ExactLU {
  bool factored = false;
  RationalMatrix L;  // m by m
  RationalMatrix U;  // m by n
  RationalMatrix P;  // m by m
  std::vector<std::int32_t> map;  // map[i - 1]: the row of A that ended in row i
  std::int32_t rowExchanges = 0;
};
ExactLU ExactLUFactors(const RationalMatrix& a, bool pivoting);

// The reduced row echelon form, its rank, the pivot columns and a basis of the null
// space: one column per free column f, with 1 in row f.
struct ExactEchelon {
  RationalMatrix R;
  std::int32_t rank = 0;
  std::vector<std::int32_t> pivotColumns;  // 1-based
  RationalMatrix nullSpace;  // n by (n - rank); no columns when the rank is n
};
ExactEchelon ExactRowEchelon(const RationalMatrix& a);

// det(x I - A) as coefficients c[0] ... c[n] of x^0 ... x^n (c[n] = 1), and its
// rational roots with their multiplicities: the exact eigenvalues.
struct ExactEigenvalue {
  Rational value;
  std::int32_t multiplicity = 0;
};
struct ExactCharacteristic {
  std::vector<Rational> coefficients;
  std::vector<ExactEigenvalue> rationalRoots;  // increasing
  // False when the constant term was too large to search every candidate root; the
  // roots listed are then those found.
  bool rootsComplete = true;
};
ExactCharacteristic ExactCharacteristicPolynomial(const RationalMatrix& a);

// The system [M | b] of an m by (n + 1) augmented matrix.
enum class SystemKind { Unique, Inconsistent, Infinite };
struct ExactSolution {
  SystemKind kind = SystemKind::Inconsistent;
  RationalMatrix particular;  // n by 1, free unknowns 0; empty when inconsistent
  RationalMatrix nullSpace;   // n by (n - rank): every solution is particular + N t
  std::vector<std::int32_t> freeUnknowns;  // 1-based, one per column of nullSpace
  std::int32_t rank = 0;
};
ExactSolution ExactSolve(const RationalMatrix& augmented);

// What a task on these operands would hold at its largest: the bits of the largest
// number to be expected (from Hadamard's bound on the integer rows) and the bytes of
// numbers held at once. A guide for refusing work before it starts, not a promise.
struct ExactWorkEstimate {
  double largestBits = 0.0;
  double bytes = 0.0;
};
enum class ExactWorkKind { Elementwise, Product, Determinant, Inverse, Echelon, Characteristic };
ExactWorkEstimate EstimateExactWork(ExactWorkKind kind, const RationalMatrix& a,
                                    const RationalMatrix* b = nullptr);

}  // namespace mxb
