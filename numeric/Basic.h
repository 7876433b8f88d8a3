#pragma once

#include "numeric/Matrix.h"

namespace mxb {

// The simple operations on A and B. Every loop runs rows outer, columns inner, in
// increasing order, and each operation is rounded on its own; the callers have
// checked the shapes.

// a + b and a - b, entry by entry; a and b have the same size.
Matrix Sum(const Matrix& a, const Matrix& b);
Matrix Difference(const Matrix& a, const Matrix& b);

// a times b; the columns of a are the rows of b. The running sum of each entry is
// kept in the entry itself and grows in increasing k. Reports its progress by rows.
Matrix Product(const Matrix& a, const Matrix& b);

// The sum of the diagonal of the square matrix a, from the top.
double Trace(const Matrix& a);

// The cols by rows matrix whose (j, i) is a(i, j).
Matrix Transpose(const Matrix& a);

// c times every entry of a.
Matrix MultiplyByScalar(const Matrix& a, double c);

// a with s added to its min(rows, cols) diagonal entries; a need not be square.
Matrix ShiftDiagonal(const Matrix& a, double s);

// True when the square matrix a equals its transpose exactly: entries that differ in
// the last bit make it unsymmetric. Stops at the first pair that differs.
bool IsSymmetric(const Matrix& a);

}  // namespace mxb
