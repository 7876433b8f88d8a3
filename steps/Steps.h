#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exact/RationalMatrix.h"
#include "numeric/Matrix.h"

namespace mxb {

// The row operations behind a result, recorded as data. The machine track replays the
// plain loops of each 64-bit routine in their written order, on doubles, so that its
// last matrices are bit for bit what the routine publishes; the exact track takes the
// same elimination (the same pivot rule, applied to exact values) in fractions. Both
// come from one routine per task, written once for either kind of number.

enum class StepsTask {
  Determinant,
  Inverse,         // Gauss-Jordan in place, rows never exchanged
  LUPivoting,      // LU factors with partial pivoting
  LUNoPivoting,    // LU factors without pivoting
  System,          // the one-shot system: elimination with pivoting, back substitution
  RowEchelon,      // the reduced row echelon form (exact track only)
};

enum class StepKind {
  Start,      // the matrix as the routine gets it
  Pivot,      // a pivot chosen, and the comparison that chose it
  Exchange,   // Ri <-> Rk
  Eliminate,  // Ri - f Rk -> Ri
  Scale,      // (1/d) Rk -> Rk
  Skip,       // an exact zero pivot: the column takes no step
  Stop,       // an exact zero pivot ends the elimination
  Solve,      // one unknown of the back substitution
  Result,     // the published matrix read out of the work matrix
};

struct Step {
  StepKind kind = StepKind::Start;
  std::int32_t target = 0;  // the row changed (or exchanged)
  std::int32_t source = 0;  // the row it is changed by (or exchanged with)
  std::int32_t column = 0;  // the pivot column of the step
  // The entry to highlight in the matrix after the step (0 when none).
  std::int32_t pivotRow = 0;
  std::int32_t pivotCol = 0;
  std::string operation;  // "R2 − 3·R1 → R2", "R1 ↔ R3", "(1/2)·R1 → R1"; may be empty
  std::string latex;      // "R_2 - 3R_1 \to R_2"; may be empty
  std::string note;       // why: the comparison, the exact zero test, the value found
  std::string resultName; // for a Result step: "Inverse", "L", ...
};

// One track: the steps, the work matrix after each one, and the matrices the task
// publishes (named), read out at the end.
template <class M>
struct Track {
  StepsTask task = StepsTask::Determinant;
  M start;
  std::vector<Step> steps;
  std::vector<M> after;  // after[s]: the matrix once steps[s] is done
  std::vector<std::pair<std::string, M>> results;
  // The routine ended early (a zero pivot): "Not invertible", "Can't factor without
  // pivoting", "Inconsistent", "Dependent"; empty when it ran through.
  std::string verdict;
  // Only the first steps were recorded (the limit given); results are then empty.
  bool truncated = false;
};

using MachineTrack = Track<Matrix>;
using ExactTrack = Track<RationalMatrix>;

// The largest order whose steps are recorded whole.
constexpr std::int32_t kStepsLargestOrder = 12;

// The caption of a task, as the Steps window lists it.
const char* StepsTaskCaption(StepsTask task);

// The matrix the task works on must be square (the system: m by m + 1); the row
// echelon form takes any shape. Empty when the shape fits, else why not.
std::string StepsShapeProblem(StepsTask task, std::int32_t rows, std::int32_t cols);

// The tracks of a task on a (for the system: the augmented matrix). At most `limit`
// steps are recorded (0: all); a track cut short says so. The row echelon form has
// no machine track: MachineSteps returns an empty track for it.
MachineTrack MachineSteps(StepsTask task, const Matrix& a, std::size_t limit = 0);
ExactTrack ExactSteps(StepsTask task, const RationalMatrix& a, std::size_t limit = 0);

// The shortest decimal that reads back as x ("0.1", "1e-20", "-3").
std::string ShortestText(double x);

// The whole track as text: each step's operation and note, then its matrix (every
// `every`-th step, and always the last and the results); the pivot marked with [ ].
std::string TrackText(const MachineTrack& track, std::size_t every = 1);
std::string TrackText(const ExactTrack& track, std::size_t every = 1);
// The whole track in LaTeX: one bmatrix per shown step, joined by arrows carrying
// the operations, the pivot in \boxed{}.
std::string TrackLatex(const MachineTrack& track, std::size_t every = 1);
std::string TrackLatex(const ExactTrack& track, std::size_t every = 1);

// The largest magnitude of any entry of the work matrices, start included: the
// growth of the entries (with the start's largest: the growth factor).
double LargestEntry(const MachineTrack& track);
double LargestEntry(const ExactTrack& track);
// The correct decimal digits of the machine track's entries measured against the
// exact track's, at the same step: the fewest over the entries whose exact value is
// not 0 (17 when all agree); -1 when the tracks did not take the same steps.
double FewestCorrectDigits(const MachineTrack& machine, const ExactTrack& exact, std::size_t step);

}  // namespace mxb
