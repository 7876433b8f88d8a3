#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/mainwindow/ControlIds.h"

namespace mxb {

// The nineteen matrix slots; the number is also the index of the slot's frame
// (fraFrame) and of the frame buttons cmdIntoA, cmdIntoB, cmdShow, cmdSave, cmdPrint.
enum class FrameId : int {
  A = 0,
  B = 1,
  Sum = 2,
  Difference = 3,
  Product = 4,
  L = 5,
  U = 6,
  Q = 7,
  R = 8,
  Inverse = 9,
  Adjoint = 10,
  Transpose = 11,
  Eigenvectors = 12,
  Eigenvalues = 13,
  Solution = 14,
  Created = 15,
  Permutation = 16,
  Exchanges = 17,
  System = 18,
};

inline constexpr int kFrameCount = 19;

constexpr int Index(FrameId f) { return static_cast<int>(f); }
constexpr FrameId FrameAt(int index) { return static_cast<FrameId>(index); }

// What the system calls each slot's pieces.
struct FrameInfo {
  std::string_view frameCaption;  // caption of fraFrame(f) on the main window
  std::string_view window;        // grid window, frmA ... frmSystem
  std::string_view windowCaption;
  std::string_view grid;          // MSFlexGridA ...
  ControlId rowsDisplay;          // count displays of the frame
  ControlId colsDisplay;
};

const FrameInfo& Info(FrameId f);

// The sixteen exists-flags: L, U and the permutation matrix share one, Q and R
// share one.
enum class Presence : int {
  A,
  B,
  Sum,
  Difference,
  Product,
  Inverse,
  Adjoint,
  Transpose,
  LU,
  QR,
  Eigenvalues,
  Eigenvectors,
  Solution,
  Created,
  Exchanges,
  System,
};
inline constexpr int kPresenceCount = 16;

Presence PresenceOf(FrameId f);

// Task buttons: the index of cmdTask. 11, 12 and 13 have no button.
using TaskId = std::int32_t;

namespace Task {
inline constexpr TaskId Sum = 0;
inline constexpr TaskId Difference = 1;
inline constexpr TaskId Product = 2;
inline constexpr TaskId Determinant = 3;
inline constexpr TaskId Trace = 4;
inline constexpr TaskId Inverse = 5;
inline constexpr TaskId Adjoint = 6;
inline constexpr TaskId AdjointByInverse = 7;
inline constexpr TaskId LUFactors = 8;
inline constexpr TaskId QRFactors = 9;
inline constexpr TaskId Definiteness = 10;
inline constexpr TaskId Eigen = 14;
inline constexpr TaskId Transpose = 15;
inline constexpr TaskId MultiplyByScalar = 16;
inline constexpr TaskId ShiftByScalar = 17;
inline constexpr TaskId SpecialMatrix = 18;
inline constexpr TaskId Symmetry = 19;
}  // namespace Task


}  // namespace mxb
