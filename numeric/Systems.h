#pragma once

#include <cstdint>

#include "numeric/Matrix.h"

namespace mxb {

// How a system came out of its back substitution.
enum class SystemVerdict {
  Solved,
  // A pivot was exactly 0 and the equation of its row, with the unknowns already
  // found, does not hold (its reduced right-hand side differs from the sum).
  Inconsistent,
  // A pivot was exactly 0 and that equation holds whatever the unknown of its row is.
  Dependent,
};

struct SystemSolution {
  SystemVerdict verdict = SystemVerdict::Solved;
  // n by 1, one entry per unknown. When the system was not solved, the entries
  // below failedRow hold the unknowns found before the zero pivot, the others 0
  // (or, by LU factors, the forward-substituted values).
  Matrix x;
  // The row whose pivot was exactly 0: the highest-numbered one, since the back
  // substitution runs upwards and stops there. 0 when solved.
  std::int32_t failedRow = 0;
};

// The square system held as an m by m + 1 augmented matrix s (coefficients in
// columns 1 to m, right-hand side in column m + 1), by Gaussian elimination with
// partial pivoting on a copy and back substitution. A column whose largest
// magnitude on and below the diagonal is exactly 0 is skipped, not refused: the
// zero pivot is judged during the back substitution. Needs s.cols() == s.rows() + 1.
SystemSolution SolveAugmented(const Matrix& s);

// The system L U x = P b from saved LU factors: b is n by 1, l (unit lower
// triangular, its diagonal is not read) and u are n by n, and map is n by 1, entry i
// naming the row of b that the factorization moved into row i. Needs those shapes
// and every map entry to round to a whole number from 1 to n.
SystemSolution SolveByFactors(const Matrix& b, const Matrix& l, const Matrix& u, const Matrix& map);

// The augmented normal equations of the m by n + 1 system s (n <= m): n by n + 1,
// A^T A in columns 1 to n and A^T b in column n + 1, every sum in increasing k.
Matrix NormalEquations(const Matrix& s);

// The least-squares solution of the m by n + 1 system s (1 <= n <= m): its normal
// equations, solved by the same elimination and back substitution as SolveAugmented.
SystemSolution SolveNormalEquations(const Matrix& s);

}  // namespace mxb
