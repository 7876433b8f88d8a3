/*
 * Forwards a frame's set-up or reset to the routine its subsystem supplies, through a constant
 * table indexed by FrameId. The row order is checked at compile time, so a lookup needs no search.
 * Resets belong to results rather than to single frames: resetting Solution or System runs the
 * same routine.
 */
#include "core/Frames.h"

#include <array>
#include <cstddef>

#include "core/MatrixPanel.h"
#include "core/systems/SystemPanel.h"
#include "core/tasks/Adjoint.h"
#include "core/tasks/Basic.h"
#include "core/tasks/CreatedMatrix.h"
#include "core/tasks/Eigen.h"
#include "core/tasks/Inverse.h"
#include "core/tasks/LUFactors.h"
#include "core/tasks/QRFactors.h"

namespace mxb {

namespace {

using enum FrameId;

struct FrameRoutines {
  FrameId frame;
  void (*setUp)(Core&);
  void (*reset)(Core&);
};

constexpr std::array<FrameRoutines, kFrameCount> kFrames{{
    {A, &SetUpMatrixAFrame, &RemoveMatrixA},
    {B, &SetUpMatrixBFrame, &RemoveMatrixB},
    {Sum, &SetUpSumFrame, &ResetSum},
    {Difference, &SetUpDifferenceFrame, &ResetDifference},
    {Product, &SetUpProductFrame, &ResetProduct},
    {L, &SetUpLFactorFrame, &ResetLU},
    {U, &SetUpUFactorFrame, &ResetLU},
    {Q, &SetUpQFactorFrame, &ResetQR},
    {R, &SetUpRFactorFrame, &ResetQR},
    {Inverse, &SetUpInverseFrame, &ResetInverse},
    {Adjoint, &SetUpAdjointFrame, &ResetAdjoint},
    {Transpose, &SetUpTransposeFrame, &ResetTranspose},
    {Eigenvectors, &SetUpEigenvectorFrame, &ResetEigenResults},
    {Eigenvalues, &SetUpEigenvalueFrame, &ResetEigenResults},
    {Solution, &SetUpSolutionFrame, &ResetSystem},
    {Created, &SetUpCreatedFrame, &ResetCreated},
    {Permutation, &SetUpPermutationFrame, &ResetLU},
    {Exchanges, &SetUpExchangeMapFrame, &ResetLU},
    {System, &SetUpSystemFrame, &ResetSystem},
}};

// Also catches a missing last row: its entry would be zero-filled, and its frame would read as A
// instead of System.
constexpr bool InFrameOrder() {
  for (int i = 0; i < kFrameCount; ++i) {
    if (kFrames[static_cast<std::size_t>(i)].frame != FrameAt(i)) return false;
  }
  return true;
}
static_assert(InFrameOrder(), "the frame table is indexed by FrameId");

// The at call throws std::out_of_range for a FrameId outside 0 to 18; a negative one becomes a
// huge index and throws too.
const FrameRoutines& RoutinesOf(FrameId f) {
  return kFrames.at(static_cast<std::size_t>(Index(f)));
}

}  // namespace

void SetUpFrame(Core& core, FrameId f) { RoutinesOf(f).setUp(core); }

void ResetFrame(Core& core, FrameId f) { RoutinesOf(f).reset(core); }

}  // namespace mxb
