#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/Ids.h"
#include "io/MatrixFormat.h"

namespace mxb {

// The project file (".mxb") as a plain structure: three lines of flags, then one
// section for each result that exists, in a fixed order. Nothing here knows the
// workbench; io/ProjectFile reads the workbench into a Project and applies one.

// The twenty flags, in the order of the three flag lines.
// clang-format off
enum class ProjectFlag : int {
  // line 1
  A, Determinant, Trace, Definiteness, Symmetry, B,
  // line 2
  Sum, Difference, Product, LU, Exchanges, QR,
  // line 3
  Inverse, Adjoint, Transpose, Eigenvalues, Eigenvectors, Created, System, Solution,
};
// clang-format on
inline constexpr int kProjectFlagCount = 20;

// The eigen section: the four parameters as the fields held them, the eigenvalues
// found with their vector statuses and positions, and the converged vectors.
struct EigenSection {
  double errorBound = 0.0;
  double cycleLimit = 0.0;  // written as a number, as the field's value
  double shiftCriterion = 0.0;
  double additionalShift = 0.0;
  std::int32_t found = 0;      // m; nothing below is there when it is 0
  Matrix eigenvalues;          // m by 1
  Matrix statuses;             // m by 1: 0 converged, 1 not converged, -1 singular
  Matrix positions;            // m by 1
  std::int32_t converged = 0;  // v, the statuses that are 0; no vectors when it is 0
  std::int32_t order = 0;      // n, the components of a vector
  Matrix vectors;              // n by m; only the columns of converged vectors are stored
};

struct Project {
  std::array<bool, kProjectFlagCount> flags{};
  bool flag(ProjectFlag f) const { return flags[static_cast<std::size_t>(f)]; }
  void setFlag(ProjectFlag f, bool v) { flags[static_cast<std::size_t>(f)] = v; }

  // The matrix and list blocks by the FrameId of their slot: A, B, the sum, the
  // difference, the product, L, U, the map of exchanges, Q, R, the inverse, the
  // adjoint, the transpose, the created matrix and the solution. Present exactly
  // when the file carries the block.
  std::array<std::optional<Matrix>, kFrameCount> blocks;
  std::optional<Matrix>& block(FrameId f) { return blocks[static_cast<std::size_t>(Index(f))]; }
  const std::optional<Matrix>& block(FrameId f) const {
    return blocks[static_cast<std::size_t>(Index(f))];
  }

  double determinant = 0.0;
  double trace = 0.0;
  std::string definiteness;
  std::string symmetry;
  std::optional<EigenSection> eigen;
  std::optional<SystemSection> system;
};

// Whether the file carries the section of that flag: the map of exchanges only
// together with the LU factors, as it is written.
bool CarriesExchanges(const Project& p);

// Reads and checks a whole project; throws FileFormatError on the first fault.
Project ReadProject(std::istream& in);
// Writes the flags and every section whose flag is set. The sections of set flags
// must be present.
void WriteProject(std::ostream& out, const Project& p);

}  // namespace mxb
