/*
 * Describes the matrix slots through two lookups by FrameId. Info gives the texts and controls
 * that name a slot on screen, and PresenceOf gives the flag that tells whether its result exists.
 * Several slots may map to one flag, so testing that flag answers for all of them.
 */
#include "core/Ids.h"

namespace mxb {

namespace {

// Rows carry no id and are picked by position, so they must stand in FrameId order: row 9 is
// Inverse. A, B, Created and System name txt controls for their counts, the others lbl controls.
constexpr std::array<FrameInfo, kFrameCount> kFrames{{
    {"A", "frmA", "Matrix A", "MSFlexGridA", ctl::txtRowsA, ctl::txtColsA},
    {"B", "frmB", "Matrix B", "MSFlexGridB", ctl::txtRowsB, ctl::txtColsB},
    {"A + B", "frmSum", "A + B", "MSFlexGridSum", ctl::lblRowsSum, ctl::lblColsSum},
    {"A - B", "frmDifference", "A - B", "MSFlexGridDifference", ctl::lblRowsDifference,
     ctl::lblColsDifference},
    {"A * B", "frmProduct", "A * B", "MSFlexGridProduct", ctl::lblRowsProduct, ctl::lblColsProduct},
    {"L", "frmLfactor", "L", "MSFlexGridLfactor", ctl::lblRowsLfactor, ctl::lblColsLfactor},
    {"U", "frmUfactor", "U", "MSFlexGridUfactor", ctl::lblRowsUfactor, ctl::lblColsUfactor},
    {"Q", "frmQfactor", "Q", "MSFlexGridQfactor", ctl::lblRowsQfactor, ctl::lblColsQfactor},
    {"R", "frmRfactor", "R", "MSFlexGridRfactor", ctl::lblRowsRfactor, ctl::lblColsRfactor},
    {"Inverse(A)", "frmInverse", "Inverse of A", "MSFlexGridInverse", ctl::lblRowsInverse,
     ctl::lblColsInverse},
    {"Adjoint(A)", "frmAdjoint", "Adjoint of A", "MSFlexGridAdjoint", ctl::lblRowsAdjoint,
     ctl::lblColsAdjoint},
    {"Transpose(A)", "frmTranspose", "Transpose of A", "MSFlexGridTranspose",
     ctl::lblRowsTranspose, ctl::lblColsTranspose},
    {"Eigenvectors found", "frmEigenvectors", "Eigenvectors found", "MSFlexGridEigenvectors",
     ctl::lblRowsEigenvectors, ctl::lblColsEigenvectors},
    {"Eigenvalues found", "frmEigenvalues", "Eigenvalues found", "MSFlexGridEigenvalues",
     ctl::lblRowsEigenvalues, ctl::lblColsEigenvalues},
    {"System Solution", "frmSolution", "System solution", "MSFlexGridSolution",
     ctl::lblRowsSolution, ctl::lblColsSolution},
    {"Special matrix", "frmCreated", "Created matrix", "MSFlexGridCreated", ctl::txtRowsCreated,
     ctl::txtColsCreated},
    {"Permutation matrix", "frmPermutation", "Permutation matrix", "MSFlexGridPermutation",
     ctl::lblRowsPermutation, ctl::lblColsPermutation},
    {"Map of exchanges", "frmExchanges", "Map of exchanges", "MSFlexGridExchanges",
     ctl::lblRowsExchanges, ctl::lblColsExchanges},
    {"System of linear equations", "frmSystem", "System of linear equations",
     "MSFlexGridSystem", ctl::txtEquations, ctl::txtUnknowns},
}};

}  // namespace

// The index is not checked, so f must be one of the nineteen slots. The reference is to static
// data and stays valid.
const FrameInfo& Info(FrameId f) { return kFrames[static_cast<std::size_t>(Index(f))]; }

// The flags are numbered differently from the frames, so a cast would not do: Inverse is frame 9
// but flag 5, and the two eigen entries stand in the opposite order.
Presence PresenceOf(FrameId f) {
  switch (f) {
    case FrameId::A: return Presence::A;
    case FrameId::B: return Presence::B;
    case FrameId::Sum: return Presence::Sum;
    case FrameId::Difference: return Presence::Difference;
    case FrameId::Product: return Presence::Product;
    case FrameId::L:
    case FrameId::U:
    case FrameId::Permutation: return Presence::LU;
    case FrameId::Q:
    case FrameId::R: return Presence::QR;
    case FrameId::Inverse: return Presence::Inverse;
    case FrameId::Adjoint: return Presence::Adjoint;
    case FrameId::Transpose: return Presence::Transpose;
    case FrameId::Eigenvectors: return Presence::Eigenvectors;
    case FrameId::Eigenvalues: return Presence::Eigenvalues;
    case FrameId::Solution: return Presence::Solution;
    case FrameId::Created: return Presence::Created;
    // Has its own flag, although the frame table resets it together with L, U and the permutation.
    case FrameId::Exchanges: return Presence::Exchanges;
    case FrameId::System: return Presence::System;
  }
  // Reached only for a value that names no slot, which FrameAt can make because it casts without a
  // check.
  return Presence::A;
}

}  // namespace mxb
