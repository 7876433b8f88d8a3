#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace mxb::checks {

// The spacing of 64-bit doubles at 1: the unit every threshold is counted in.
inline constexpr double kEpsilon = 2.220446049250313e-16;

// Up to this order a residual's 1-norm is taken over every column; above it, it is
// estimated from a few products with the residual and its transpose.
inline constexpr std::int32_t kExactOrder = 100;

double OneNorm(const Matrix& a);      // largest column sum of |a(i, j)|
double InfNorm(const Matrix& a);      // largest row sum
double LargestEntry(const Matrix& a); // largest |a(i, j)|
bool AllFinite(const Matrix& a);      // no entry is infinite or NaN

// What an LU factorization says of a square matrix: the program's elimination with
// partial pivoting, and the reference library's estimate of the condition from it.
// The norms, products and scans here run on the program's teams, each sum whole on
// one member in the order written, so that a team changes no bit of a result.
struct Conditioning {
  double kappa = 0.0;          // 1-norm condition number; infinite when singular
  double rcond = 0.0;          // its reciprocal, as estimated by the library
  double smallestPivot = 0.0;  // smallest |u(i, i)| relative to the largest |a(i, j)|
  bool exactZeroPivot = false; // a pivot came out exactly 0
  long double determinant = 0; // product of the pivots with the exchanges' sign
  // κ₁ = ‖A‖₁‖X‖₁ of a computed inverse X (for an adjoint, divided by |det(A)|), not
  // the library's estimate; rcond is then its reciprocal.
  bool fromInverse = false;
  bool singular() const { return !(rcond > kEpsilon); }
};
Conditioning ConditionOne(const Matrix& a);
// The same elimination's pivot numbers (smallest pivot, exact zero, determinant)
// without the library's estimate: kappa and rcond stay 0.
Conditioning PivotsOne(const Matrix& a);

// The 1-norm condition number of an upper triangular matrix (the R of a QR).
double TriangularConditionOne(const Matrix& r);
// The condition of an m by n matrix (n <= m) of full rank: κ₁ of the R of the
// reference library's QR of it; infinite when R has a zero on its diagonal.
double RectangularConditionOne(const Matrix& a);

// A linear map given by its products: y = M x and y = Mᵀ x, both in long double.
struct Operator {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::function<void(const std::vector<long double>& x, std::vector<long double>& y)> apply;
  std::function<void(const std::vector<long double>& x, std::vector<long double>& y)> applyT;
};

struct NormMeasure {
  double value = 0.0;
  bool estimated = false;  // from the norm estimator, a lower bound within a small factor
};

// The 1-norm of the operator: exact (column by column) up to kExactOrder columns,
// otherwise by Hager's estimator with Higham's extra test vector.
NormMeasure OperatorOneNorm(const Operator& op);

// Where a matrix's nonzero entries may lie: anywhere, or on and below (above) the
// diagonal. A product with a triangle passes over the exact zeros beside it, which
// changes no bit: a zero term leaves a long-double sum as it was, and a sum that
// starts at +0 never becomes −0.
enum class Triangle { None, Lower, Upper };
// Whether every entry outside the triangle is an exact zero.
bool HasTriangle(const Matrix& a, Triangle t);

// y = a x with every sum in long double; a's entries outside `t` must be exact zeros.
void MultiplyWide(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y,
                  Triangle t = Triangle::None);
// y = aᵀ x with every sum in long double; a's entries outside `t` must be exact zeros.
void MultiplyWideT(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y,
                   Triangle t = Triangle::None);

// One entry of a grid at the level of rounding noise.
struct NoiseEntry {
  std::int32_t row = 0;
  std::int32_t col = 0;
  double value = 0.0;
};
struct NoiseScan {
  double threshold = 0.0;              // n·ε·‖X‖₁, n the larger dimension
  std::int64_t count = 0;
  std::vector<NoiseEntry> entries;     // the first kNoiseListed of them, row by row
};
inline constexpr std::size_t kNoiseListed = 50;
// The nonzero entries with |x| below the threshold; exact zeros are exact, not noise.
NoiseScan RoundingNoise(const Matrix& x);

// The eigenvalues of a square matrix by the reference library (real and imaginary
// parts); empty when it did not converge.
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};
std::vector<ComplexValue> ReferenceEigenvalues(const Matrix& a);

// The least-squares solution of a x = b (m by n, n <= m, full rank) by the reference
// library's QR; empty when a is rank deficient.
Matrix ReferenceLeastSquares(const Matrix& a, const Matrix& b);

// The reference library as the view names it: LAPACK's version through LAPACKE, and
// the OpenBLAS build under it.
std::string ReferenceLibrary();

// The reference library's own threads, for the thread that calls it: as many as the
// program's routines would take for the same work.
void UseLibraryThreads(int threads);

// The pivots of an elimination without exchanges, d(q)/d(q−1) of the leading minors,
// up to and including the first that is exactly 0; blocked, the updates by the
// reference library.
std::vector<double> LeadingPivots(const Matrix& a);

}  // namespace mxb::checks
