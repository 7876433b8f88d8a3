#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Ids.h"
#include "numeric/Matrix.h"

namespace mxb {

// One matrix result (or A, B, the created matrix, the system). Its row and column
// counts are those of its matrix; a list is an n by 1 matrix.
struct ResultSlot {
  Matrix data;
  bool wide = false;  // wide display in the grid; only Toggle Width changes it

  std::int32_t rows() const { return data.rows(); }
  std::int32_t cols() const { return data.cols(); }
};

// The four values that steer the eigen run, as the run last read them.
struct EigenParameters {
  double errorBound = 0.0;  // half the typed value during a run
  std::int32_t cycleLimit = 0;
  double shiftCriterion = 0.0;
  double additionalShift = 0.0;
};

// The eigen results kept between runs. Lists and the vector matrix are indexed from
// 1 like every matrix; counts are 0 while nothing was found. The numbers of the
// eigenvalue and eigenvector slots live here: their grids, copies and files read
// them from here, and the two ResultSlots keep only their wide-display flags.
struct EigenResult {
  std::int32_t order = 0;           // N0, the order of A at the run
  std::int32_t foundCount = 0;      // eigenvalues found
  Matrix eigenvalues;               // order by 1, entries 1..foundCount used
  Matrix positions;                 // settling positions, order by 1
  Matrix eigenvectors;              // order by foundCount, column k for eigenvalue k
  Matrix statuses;                  // foundCount by 1: 0 converged, 1 not, -1 singular
  std::int32_t convergedCount = 0;
};

struct ScalarResult {
  double value = 0.0;
  bool exists = false;
};

struct TextResult {
  std::string text;
  bool exists = false;
};

// Everything the workbench holds for the whole run. At start every number is 0,
// every flag false, every text empty and every matrix unallocated.
struct Workbench {
  std::array<ResultSlot, kFrameCount> matrices{};
  std::array<bool, kPresenceCount> present{};

  ResultSlot& slot(FrameId f) { return matrices[static_cast<std::size_t>(Index(f))]; }
  const ResultSlot& slot(FrameId f) const { return matrices[static_cast<std::size_t>(Index(f))]; }
  bool exists(FrameId f) const { return present[static_cast<std::size_t>(PresenceOf(f))]; }
  void setExists(FrameId f, bool value) {
    present[static_cast<std::size_t>(PresenceOf(f))] = value;
  }

  Matrix& A() { return slot(FrameId::A).data; }
  Matrix& B() { return slot(FrameId::B).data; }

  // Scalar results shown in the labels of frame A.
  ScalarResult determinant;
  ScalarResult trace;
  TextResult definiteness;
  TextResult symmetry;
  bool symmetric = false;  // A was last found symmetric

  // Saved LU factors, from which systems are solved by LU factors. Once saved they
  // belong to no slot: Reset A leaves them alone.
  Matrix savedL;
  Matrix savedU;
  Matrix savedMap;
  bool savedLU = false;

  // Settings copied from the main window when a task reads them.
  double scalarFactor = 0.0;
  double scalarShift = 0.0;
  double randLow = 0.0;
  double randHigh = 0.0;
  double randDifference = 0.0;
  bool pivotingAllowed = false;
  std::int16_t systemMode = 0;
  EigenParameters eigenParameters;
  TaskId lastTask = 0;

  EigenResult eigen;

  // The one file path shared by every file dialog and by Save Project.
  std::string CurrentPath;

  // Scratch of the elimination routines. Nothing reads what an earlier task left.
  std::int32_t workRows = 0;
  std::int32_t workCols = 0;
  std::int32_t rowExchanges = 0;
  // 1 when the last Solve stopped at an exact zero pivot; ResetSystem sets it to 0.
  std::int32_t solveFailed = 0;

  // Widths of the data columns of every grid, in twips, fixed at start-up.
  std::int32_t NarrowColumnWidth = 0;
  std::int32_t WideColumnWidth = 0;
  // How the grid windows turn twips into pixels and how tall a row is there, read
  // from A's real grid at start-up with the widths. A grid view counts its extent in
  // 32-bit pixels, which limits the shapes a grid can show (GridShowsShape). 0 while
  // nothing has been read: then only the count of entries limits a shape.
  std::int32_t GridPixelsPerInch = 0;
  std::int32_t GridRowPixels = 0;

  // Per editable grid window: its editor has had the focus once. Never cleared, not
  // even when the window is destroyed.
  std::array<bool, kFrameCount> editorFocusedBefore{};
};

}  // namespace mxb
