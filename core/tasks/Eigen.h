#pragma once

#include <optional>

#include "core/Core.h"
#include "numeric/Eigen.h"

namespace mxb {

// Task 14, "Eigen(A)": the real eigenvalues of the square matrix A and a unit
// eigenvector for each, steered by the four fields of fraEigenControls.
//
// The whole run is computed before anything changes; then the eigenvalues, the
// eigenvectors and the Results-log block are published together, so the person sees
// the same as if they had appeared step by step. A field whose value cannot be used
// is refused before anything runs; a floating-point fault ends the run with a log
// line and a message box, and the earlier eigen results stay as they were.
void ComputeEigen(Core& core);

// The eigenvector phase of a run: one clock seed per eigenvalue found, then inverse
// iteration on A with the run's parameters, under the floating-point watch. Changes
// nothing; empty when the arithmetic faulted, with the FE_* bits in `faults`.
std::optional<EigenvectorSearch> FindEigenvectors(Core& core, const EigenvalueSearch& values,
                                                  const EigenParameters& parameters, int& faults);

// Frame set-ups of the two eigen slots from Workbench::eigen: the eigenvalue grid
// (found count rows, the "EVL(position)=" labels) and frame 13; the eigenvector grid
// (N0 + 2 rows, the component numbers and positions) and frame 12. Each marks its
// slot present.
void SetUpEigenvalueFrame(Core& core);
void SetUpEigenvectorFrame(Core& core);

}  // namespace mxb
