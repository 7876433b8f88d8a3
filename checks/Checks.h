#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/Measures.h"
#include "numeric/Matrix.h"

namespace mxb::checks {

// The checks of one result: what was measured, in lines a student reads, and a verdict
// of a few words.
struct CheckReport {
  std::string subject;             // "Inverse(A)"
  std::vector<std::string> lines;  // the measurements with their words
  std::string verdict;
};

// The plain verdicts and their thresholds.
inline constexpr char kAccurate[] = "as accurate as 64-bit arithmetic allows";
inline constexpr char kSingular[] = "not trustworthy: A is singular to working precision";
// A residual counts as small up to this many times n·ε.
inline constexpr double kResidualFactor = 10.0;

// The digits that a condition number kappa may cost: floor(log10 kappa), 0 below 1.
int DigitsLost(double kappa);
// The verdict of a result whose accuracy is ruled by kappa: singular to working
// precision when 1/kappa is not above ε, "k digits lost to conditioning" from 2
// digits on, otherwise as accurate as the arithmetic allows.
std::string ConditioningVerdict(double kappa);
// "2.9E+07", "1.0E-17", "0", "infinite".
std::string Number(double value);
// "about 7 of 16 digits may be lost"
std::string DigitsPhrase(double kappa);

struct InverseCheck {
  NormMeasure right;  // ‖A·X − s·I‖₁ / (‖A‖₁‖X‖₁)
  NormMeasure left;   // ‖X·A − s·I‖₁ / (‖A‖₁‖X‖₁)
  Conditioning conditioning;
  CheckReport report;
};
// The inverse X of A (scale 1), or an adjoint X with A·X = det(A)·I.
InverseCheck CheckInverse(const Matrix& a, const Matrix& x);
InverseCheck CheckAdjoint(const Matrix& a, const Matrix& adjoint);

struct DeterminantCheck {
  Conditioning conditioning;
  CheckReport report;
};
DeterminantCheck CheckDeterminant(const Matrix& a, double determinant);

struct LUCheck {
  NormMeasure residual;  // ‖P·A − L·U‖₁ / ‖A‖₁
  double growth = 0.0;   // max |u(i, j)| / max |a(i, j)|
  CheckReport report;
};
// The map: row i of P·A is row map(i) of A.
LUCheck CheckLU(const Matrix& a, const Matrix& l, const Matrix& u, const Matrix& map);

struct QRCheck {
  NormMeasure residual;       // ‖A − Q·R‖₁ / ‖A‖₁
  NormMeasure orthogonality;  // ‖QᵀQ − I‖₁
  double kappa = 0.0;         // κ₁(R), which is A's condition within a factor of n
  bool lostOrthogonality = false;
  CheckReport report;
};
QRCheck CheckQR(const Matrix& a, const Matrix& q, const Matrix& r);

struct DefinitenessCheck {
  std::int32_t weakestOrder = 0;  // the order whose pivot d(q)/d(q−1) is smallest
  double weakestPivot = 0.0;      // that pivot relative to the largest |a(i, j)|
  bool couldFlip = false;         // the pivot lies within rounding of 0
  CheckReport report;
};
// The leading minors of A by their pivots (LeadingPivots), beside the task's
// classification.
DefinitenessCheck CheckDefiniteness(const Matrix& a, const std::string& classification);

struct EigenCheck {
  std::vector<double> residuals;  // ‖A·v − λ·v‖₁ / (‖A‖₁‖v‖₁) per eigenpair found
  std::vector<ComplexValue> reference;
  std::vector<bool> referenceFound;  // whether the run found a value within reach of it
  CheckReport report;
};
// The values (1..found) and vectors (order by found) of a run; cycleLimit for the
// words on why it stopped.
EigenCheck CheckEigen(const Matrix& a, const Matrix& values, const Matrix& vectors,
                      std::int32_t found, std::int32_t cycleLimit);

struct SystemCheck {
  double residual = 0.0;     // ‖A·x − b‖∞ / (‖A‖∞‖x‖∞ + ‖b‖∞)
  double normalResidual = 0.0;  // ‖Aᵀ(A·x − b)‖∞ / (‖A‖∞ (‖A‖∞‖x‖∞ + ‖b‖∞)), mode 2
  double kappa = 0.0;        // κ₁(A), or for mode 2 κ₁ of A's R (κ(A))
  double kappaNormal = 0.0;  // κ(A)², mode 2
  int digitsKept = 0;        // mode 2: digits a QR-based solve keeps beyond this one
  Matrix leastSquares;       // mode 2: the reference library's QR-based solution
  CheckReport report;
};
// Mode 0 and 2: the system [A | b] and its solution. Mode 1: a = Pᵀ·L·U rebuilt by
// the caller, b the right-hand side.
SystemCheck CheckSquareSystem(const Matrix& a, const Matrix& b, const Matrix& x, const std::string& subject);
SystemCheck CheckNormalEquations(const Matrix& a, const Matrix& b, const Matrix& x);

// The lines of a grid's rounding-noise scan: a count and a list.
void AddNoiseLines(const std::string& grid, const Matrix& x, std::vector<std::string>& lines);

}  // namespace mxb::checks
