/*
 * Reads a project from its text and writes it back, as a row of flags followed by the blocks and
 * sections those flags announce. The text carries no names or tags, so an item's meaning comes
 * from its place alone: ReadProject and WriteProject have to test the same flags in the same
 * order, and a change to one needs its twin in the other. The eigen section follows the same rule
 * with its own pair of functions, whose counts decide where it stops. What is read is also checked
 * for consistency, and a FileFormatError leaves ReadProject without a Project.
 */
#include "io/ProjectFormat.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/NumberText.h"

namespace mxb {

namespace {

using F = ProjectFlag;

// The largest order of a square matrix: 4096 rows of 4096 entries.
constexpr std::int32_t kMaxOrder = 4096;
// Ties the order limit to the entry limit of Matrix, so that a block of up to kMaxOrder by
// kMaxOrder stays within what a Matrix may hold. Changing one constant alone stops the build.
static_assert(std::int64_t{kMaxOrder} * kMaxOrder == Matrix::kMaxEntries);

// The name of a block in messages.
std::string BlockName(FrameId f) {
  switch (f) {
    case FrameId::Exchanges: return "the map of exchanges";
    case FrameId::Solution: return "the solution";
    case FrameId::Created: return "the special matrix";
    default: return "the matrix " + std::string(Info(f).frameCaption);
  }
}

// A block of a matrix slot (c above 0) or of a list slot (c = 0), with entries.
Matrix ReadBlock(ItemReader& in, FrameId f, bool list) {
  MatrixBlock b = ReadMatrixBlock(in);
  const std::int64_t line = b.line;
  if (b.values.empty()) throw FileFormatError(BlockName(f) + " has no entries", line);
  // A list of 3 numbers and a 3 by 1 matrix have the same shape once read; the list mark, set for
  // counts 3,0 and not for 3,1, is what tells them apart.
  if (b.list != list) {
    throw FileFormatError(
        BlockName(f) + (list ? " should be a list (column count 0)"
                             : " should be a matrix, not a list (column count 0)"),
        line);
  }
  // A member of a local is not moved by a plain return, so without std::move the whole matrix
  // would be copied.
  return std::move(b.values);
}

// The map of exchanges names rows: whole numbers from 1 to its length, from which the
// permutation matrix is rebuilt.
void CheckMap(const Matrix& map, std::int64_t line) {
  const std::int32_t n = map.rows();
  for (std::int32_t i = 1; i <= n; ++i) {
    const double p = map(i, 1);
    // With n = 3 the entry 2 passes, while 0, 4 and 2.5 are refused. PermutationOf later uses the
    // entry as a column index without checking it again.
    if (!(p >= 1.0 && p <= n && p == std::floor(p))) {
      throw FileFormatError("the map of exchanges holds " + FileNumberText(p) +
                                ", which is no row number from 1 to " + IntegerText(n),
                            line);
    }
  }
}

// The section has three lengths: it ends after the first five items when nothing was found, after
// the converged count when that is 0, and otherwise goes on to the vectors.
EigenSection ReadEigenSection(ItemReader& in) {
  EigenSection e;
  e.errorBound = in.Number("the error bound");
  e.cycleLimit = in.Number("the cycle limit");
  e.shiftCriterion = in.Number("the shift criterion");
  e.additionalShift = in.Number("the additional shift");
  e.found = in.Count("the count of eigenvalues found");
  if (e.found == 0) return e;
  // Eigenvalues belong to a square A, which has at most kMaxOrder rows.
  if (e.found > kMaxOrder) {
    throw FileFormatError("a matrix of at most " + IntegerText(kMaxOrder) + " rows cannot have " +
                              IntegerText(e.found) + " eigenvalues",
                          in.line());
  }

  const std::int32_t rows = in.Count("the row count of the eigenvalues");
  const std::int32_t cols = in.Count("the column count of the eigenvalues");
  if (rows != e.found || cols != 1) {
    throw FileFormatError("the eigenvalues should be counted " + IntegerText(e.found) + ",1",
                          in.line());
  }
  // The count is between 1 and kMaxOrder here, so a wild number in the file cannot size these
  // lists.
  e.eigenvalues = Matrix(e.found, 1);
  e.statuses = Matrix(e.found, 1);
  e.positions = Matrix(e.found, 1);
  // Counted from the statuses themselves, to be held against the count the file states further on.
  std::int32_t zeroStatuses = 0;
  for (std::int32_t k = 1; k <= e.found; ++k) {
    e.eigenvalues(k, 1) = in.Number("an eigenvalue");
    const double status = in.Number("the status of a vector");
    if (status != 0.0 && status != 1.0 && status != -1.0) {
      throw FileFormatError(
          "the status of a vector should be 0, 1 or -1, not " + FileNumberText(status), in.line());
    }
    e.statuses(k, 1) = status;
    if (status == 0.0) ++zeroStatuses;
    e.positions(k, 1) = in.Number("the position of an eigenvalue");
  }

  // Integer accepts a sign, so a count of -1 gets this far and is then refused by the comparison,
  // as zeroStatuses is never negative.
  e.converged = in.Integer("the count of converged vectors");
  if (e.converged != zeroStatuses) {
    throw FileFormatError("the count of converged vectors should be " + IntegerText(zeroStatuses) +
                              ", the statuses that are 0, not " + IntegerText(e.converged),
                          in.line());
  }
  // No order is stored in this case and e.order stays as it was; ApplyEigen then picks one from A
  // or from the count found.
  if (e.converged == 0) return e;

  e.order = in.Count("the order of the eigenvectors");
  const std::int32_t m = in.Count("the count of eigenvectors");
  const std::int64_t line = in.line();
  if (m != e.found) {
    throw FileFormatError("the eigenvectors should be counted " + IntegerText(e.found) +
                              ", one for each eigenvalue, not " + IntegerText(m),
                          line);
  }
  // A matrix of order n has at most n eigenvalues.
  if (e.order < e.found) {
    throw FileFormatError("vectors of " + IntegerText(e.order) + " components cannot belong to " +
                              IntegerText(e.found) + " eigenvalues",
                          line);
  }
  if (e.order > kMaxOrder) {
    throw FileFormatError("eigenvectors of " + IntegerText(e.order) +
                              " components cannot belong to a matrix of at most " +
                              IntegerText(kMaxOrder) + " rows",
                          line);
  }
  // The checks above give m <= order <= kMaxOrder, which bounds the size of this matrix.
  e.vectors = Matrix(e.order, m);
  for (std::int32_t i = 1; i <= e.order; ++i) {
    for (std::int32_t k = 1; k <= m; ++k) {
      // Only converged vectors have components in the file. With statuses 0, 1, 0 and order 3, six
      // numbers follow: columns 1 and 3 of row 1, then of row 2, then of row 3. Column 2 is left
      // as the constructor made it, so column k still belongs to eigenvalue k.
      if (e.statuses(k, 1) == 0.0) e.vectors(i, k) = in.Number("a component of an eigenvector");
    }
  }
  return e;
}

void WriteEigenSection(LineWriter& out, const EigenSection& e) {
  out.ListLine({FileNumberText(e.errorBound), FileNumberText(e.cycleLimit),
                FileNumberText(e.shiftCriterion), FileNumberText(e.additionalShift),
                IntegerText(e.found)});
  if (e.found == 0) return;
  out.ListLine({IntegerText(e.found), "1"});
  for (std::int32_t k = 1; k <= e.found; ++k) {
    out.ListLine({FileNumberText(e.eigenvalues(k, 1)), FileNumberText(e.statuses(k, 1)),
                  FileNumberText(e.positions(k, 1))});
  }
  // The reader recounts the zero statuses and refuses a different number, so converged has to
  // agree with the statuses written above. EigenOf gets it by that same count.
  out.IntegerLine(e.converged);
  if (e.converged == 0) return;
  out.ListLine({IntegerText(e.order), IntegerText(e.found)});
  for (std::int32_t i = 1; i <= e.order; ++i) {
    for (std::int32_t k = 1; k <= e.found; ++k) {
      if (e.statuses(k, 1) == 0.0) out.NumberLine(e.vectors(i, k));
    }
  }
}

// The block must be filled whenever its flag is set, as value() is called without a test.
// ProjectOf ensures this by filling blocks from the flags.
void WriteBlock(LineWriter& out, const Project& p, FrameId f, bool list) {
  WriteMatrixBlock(out, p.block(f).value(), list);
}

}  // namespace

// The map goes with L and U: an Exchanges flag without the LU flag is still written as true, but
// no block follows it. ProjectOf, the reader and the writer all ask here, which keeps them in
// step.
bool CarriesExchanges(const Project& p) { return p.flag(F::LU) && p.flag(F::Exchanges); }

Project ReadProject(std::istream& in) {
  // The program writes every project; one whose last line has no line end was cut.
  ItemReader r(in, LastLine::MustEnd);
  Project p;
  // Fills the array in index order, the order in which WriteProject puts the flags out; its line
  // breaks do not matter here, since a line end separates items as a comma does.
  for (bool& flag : p.flags) flag = r.Flag();

  auto block = [&](FrameId f, bool list = false) { p.block(f) = ReadBlock(r, f, list); };
  if (p.flag(F::A)) block(FrameId::A);
  if (p.flag(F::Determinant)) p.determinant = r.Number("the determinant");
  if (p.flag(F::Trace)) p.trace = r.Number("the trace");
  if (p.flag(F::Definiteness)) p.definiteness = r.Text("the definiteness");
  if (p.flag(F::Symmetry)) p.symmetry = r.Text("the symmetry");
  if (p.flag(F::B)) block(FrameId::B);
  if (p.flag(F::Sum)) block(FrameId::Sum);
  if (p.flag(F::Difference)) block(FrameId::Difference);
  if (p.flag(F::Product)) block(FrameId::Product);
  if (p.flag(F::LU)) {
    block(FrameId::L);
    block(FrameId::U);
  }
  if (CarriesExchanges(p)) {
    block(FrameId::Exchanges, true);
    // r.line() is now the line of the map's last entry, so a refusal names that line whichever
    // entry is at fault.
    CheckMap(*p.block(FrameId::Exchanges), r.line());
  }
  if (p.flag(F::QR)) {
    block(FrameId::Q);
    block(FrameId::R);
  }
  if (p.flag(F::Inverse)) block(FrameId::Inverse);
  if (p.flag(F::Adjoint)) block(FrameId::Adjoint);
  if (p.flag(F::Transpose)) block(FrameId::Transpose);
  // The Eigenvectors flag announces nothing of its own: the vectors travel inside this section,
  // present when its converged count is above 0.
  if (p.flag(F::Eigenvalues)) p.eigen = ReadEigenSection(r);
  if (p.flag(F::Created)) block(FrameId::Created);
  if (p.flag(F::System)) p.system = ReadSystemSection(r);
  if (p.flag(F::Solution)) block(FrameId::Solution, true);
  r.ExpectEnd();
  return p;
}

void WriteProject(std::ostream& out, const Project& p) {
  LineWriter w(out);
  auto flags = [&](int first, int count) {
    std::string line;
    for (int i = first; i < first + count; ++i) {
      if (i > first) line += ',';
      line += p.flags[static_cast<std::size_t>(i)] ? "#TRUE#" : "#FALSE#";
    }
    w.TextLine(line);
  };
  flags(0, 6);
  flags(6, 6);
  // The three calls cover indices 0 to 19. The reader expects as many flags as the array holds, so
  // a new flag has to be included in these ranges.
  flags(12, 8);

  if (p.flag(F::A)) WriteBlock(w, p, FrameId::A, false);
  if (p.flag(F::Determinant)) w.NumberLine(p.determinant);
  if (p.flag(F::Trace)) w.NumberLine(p.trace);
  // Read back as a single item, so the text must hold no comma or line end and stay within
  // kMaxItemLength; otherwise the items after it would shift or the reading would stop.
  if (p.flag(F::Definiteness)) w.TextLine(p.definiteness);
  if (p.flag(F::Symmetry)) w.TextLine(p.symmetry);
  if (p.flag(F::B)) WriteBlock(w, p, FrameId::B, false);
  if (p.flag(F::Sum)) WriteBlock(w, p, FrameId::Sum, false);
  if (p.flag(F::Difference)) WriteBlock(w, p, FrameId::Difference, false);
  if (p.flag(F::Product)) WriteBlock(w, p, FrameId::Product, false);
  if (p.flag(F::LU)) {
    WriteBlock(w, p, FrameId::L, false);
    WriteBlock(w, p, FrameId::U, false);
  }
  if (CarriesExchanges(p)) WriteBlock(w, p, FrameId::Exchanges, true);
  if (p.flag(F::QR)) {
    WriteBlock(w, p, FrameId::Q, false);
    WriteBlock(w, p, FrameId::R, false);
  }
  if (p.flag(F::Inverse)) WriteBlock(w, p, FrameId::Inverse, false);
  if (p.flag(F::Adjoint)) WriteBlock(w, p, FrameId::Adjoint, false);
  if (p.flag(F::Transpose)) WriteBlock(w, p, FrameId::Transpose, false);
  if (p.flag(F::Eigenvalues)) WriteEigenSection(w, p.eigen.value());
  if (p.flag(F::Created)) WriteBlock(w, p, FrameId::Created, false);
  if (p.flag(F::System)) WriteSystemSection(w, p.system.value());
  if (p.flag(F::Solution)) WriteBlock(w, p, FrameId::Solution, true);
}

}  // namespace mxb
