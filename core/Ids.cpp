#include "core/Ids.h"

namespace mxb {

namespace {

constexpr std::array<FrameInfo, kFrameCount> kFrames{{
    {"A", "frmA", "Matrix A", "MSFlexGridA", "txtRowsA", "txtColsA"},
    {"B", "frmB", "Matrix B", "MSFlexGridB", "txtRowsB", "txtColsB"},
    {"A + B", "frmSum", "A + B", "MSFlexGridSum", "lblRowsSum", "lblColsSum"},
    {"A - B", "frmDifference", "A - B", "MSFlexGridDifference", "lblRowsDifference",
     "lblColsDifference"},
    {"A * B", "frmProduct", "A * B", "MSFlexGridProduct", "lblRowsProduct", "lblColsProduct"},
    {"L", "frmLfactor", "L", "MSFlexGridLfactor", "lblRowsLfactor", "lblColsLfactor"},
    {"U", "frmUfactor", "U", "MSFlexGridUfactor", "lblRowsUfactor", "lblColsUfactor"},
    {"Q", "frmQfactor", "Q", "MSFlexGridQfactor", "lblRowsQfactor", "lblColsQfactor"},
    {"R", "frmRfactor", "R", "MSFlexGridRfactor", "lblRowsRfactor", "lblColsRfactor"},
    {"Inverse(A)", "frmInverse", "Inverse of A", "MSFlexGridInverse", "lblRowsInverse",
     "lblColsInverse"},
    {"Adjoint(A)", "frmAdjoint", "Adjoint of A", "MSFlexGridAdjoint", "lblRowsAdjoint",
     "lblColsAdjoint"},
    {"Transpose(A)", "frmTranspose", "Transpose of A", "MSFlexGridTranspose",
     "lblRowsTranspose", "lblColsTranspose"},
    {"Eigenvectors found", "frmEigenvectors", "Eigenvectors found", "MSFlexGridEigenvectors",
     "lblRowsEigenvectors", "lblColsEigenvectors"},
    {"Eigenvalues found", "frmEigenvalues", "Eigenvalues found", "MSFlexGridEigenvalues",
     "lblRowsEigenvalues", "lblColsEigenvalues"},
    {"System Solution", "frmSolution", "System solution", "MSFlexGridSolution",
     "lblRowsSolution", "lblColsSolution"},
    {"Special matrix", "frmCreated", "Created matrix", "MSFlexGridCreated", "txtRowsCreated",
     "txtColsCreated"},
    {"Permutation matrix", "frmPermutation", "Permutation matrix", "MSFlexGridPermutation",
     "lblRowsPermutation", "lblColsPermutation"},
    {"Map of exchanges", "frmExchanges", "Map of exchanges", "MSFlexGridExchanges",
     "lblRowsExchanges", "lblColsExchanges"},
    {"System of linear equations", "frmSystem", "System of linear equations",
     "MSFlexGridSystem", "txtEquations", "txtUnknowns"},
}};

}  // namespace

const FrameInfo& Info(FrameId f) { return kFrames[static_cast<std::size_t>(Index(f))]; }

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
    case FrameId::Exchanges: return Presence::Exchanges;
    case FrameId::System: return Presence::System;
  }
  return Presence::A;
}

std::string Indexed(std::string_view name, int index) {
  std::string s(name);
  s += '(';
  s += std::to_string(index);
  s += ')';
  return s;
}

}  // namespace mxb
