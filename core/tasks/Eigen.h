#pragma once

#include <string_view>
#include <cstdint>
#include <span>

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
void ComputeEigen(Core& core, std::string_view caption);

// The eigenvector phase of a run on A with the run's parameters: inverse iteration
// for every eigenvalue found, the start vector of eigenvalue k drawn from seeds[k - 1].
// The seeds are read from the clock before the run, since the run's arithmetic may go
// on on a worker thread and asks the desktop nothing. Pure: changes nothing.
EigenvectorSearch FindEigenvectors(const Matrix& a, const EigenvalueSearch& values,
                                   const EigenParameters& parameters,
                                   std::span<const std::uint32_t> seeds);

// Frame set-ups of the two eigen slots from Workbench::eigen: the eigenvalue grid
// (found count rows, the "EVL(position)=" labels) and frame 13; the eigenvector grid
// (N0 + 2 rows, the component numbers and positions) and frame 12. Each marks its
// slot present.
void SetUpEigenvalueFrame(Core& core);
void SetUpEigenvectorFrame(Core& core);
// Removes both eigen results and the parameters of the last run, as Reset A does.
void ResetEigenResults(Core& core);

}  // namespace mxb
