#include "report/Reports.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "core/TaskRun.h"
#include "core/desktop/PrintOut.h"

namespace mxb {

namespace {

constexpr std::string_view kWorkbenchFont = "Courier New";

// What a failed print is called in the out-of-memory message.
constexpr std::string_view kPrintName = "Print";

// Entry k of a list, or 0 where the list is shorter.
double ListEntry(const Matrix& list, std::int32_t k) {
  return k >= 1 && k <= list.rows() && list.cols() >= 1 ? list(k, 1) : 0.0;
}

void Line(Listing& d, std::string_view text) {
  d.Text(text);
  d.EndLine();
}

// "Label( i , j )= x ", the line of one entry.
void EntryLine(Listing& d, std::string_view label, std::int32_t i, std::int32_t j, double x) {
  d.Text(label);
  d.Number(i);
  d.Text(",");
  d.Number(j);
  d.Text(")=");
  d.Number(x);
  d.EndLine();
}

// The heading, then every entry row by row, each row followed by an empty line.
void CommonLayout(Listing& d, std::string_view heading, std::string_view label, const Matrix& m) {
  Line(d, heading);
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) EntryLine(d, label, i, j, m(i, j));
    d.EndLine();
  }
}

// L has a unit diagonal, which is printed as text; nothing above it is printed.
void LowerFactorLayout(Listing& d, const Matrix& l) {
  Line(d, "LOWER TRIANGULAR FACTOR (L):");
  for (std::int32_t i = 1; i <= l.rows(); ++i) {
    for (std::int32_t j = 1; j <= std::min(i - 1, l.cols()); ++j) EntryLine(d, "L(", i, j, l(i, j));
    d.Text("L(");
    d.Number(i);
    d.Text(",");
    d.Number(i);
    d.Text(")= 1");
    d.EndLine();
    d.EndLine();
  }
}

// Only the entries on and above the diagonal.
void UpperFactorLayout(Listing& d, const Matrix& u) {
  Line(d, "UPPER TRIANGULAR FACTOR (U):");
  for (std::int32_t i = 1; i <= u.rows(); ++i) {
    for (std::int32_t j = i; j <= u.cols(); ++j) EntryLine(d, "U(", i, j, u(i, j));
    d.EndLine();
  }
}

// One block: the empty line under the heading, and none between the rows.
void TransposeLayout(Listing& d, const Matrix& t) {
  Line(d, "TRANSPOSE OF A:");
  d.EndLine();
  for (std::int32_t i = 1; i <= t.rows(); ++i) {
    for (std::int32_t j = 1; j <= t.cols(); ++j) EntryLine(d, "Transpose(", i, j, t(i, j));
  }
}

// A list: each entry alone on its line as a number item, one empty line after all.
void BareListLayout(Listing& d, std::string_view heading, const Matrix& list, std::int32_t count) {
  Line(d, heading);
  for (std::int32_t k = 1; k <= count; ++k) {
    d.Number(ListEntry(list, k));
    d.EndLine();
  }
  d.EndLine();
}

// A list with a label: "x( k )= v ".
void LabelledListLayout(Listing& d, std::string_view heading, std::string_view label,
                        const Matrix& list) {
  Line(d, heading);
  for (std::int32_t k = 1; k <= list.rows(); ++k) {
    d.Text(label);
    d.Number(k);
    d.Text(")=");
    d.Number(ListEntry(list, k));
    d.EndLine();
  }
  d.EndLine();
}

// The eigen lists as far as they were allocated: a count that runs past them reads
// nothing beyond them. The vectors have as many components as A had rows at the run;
// A may have been replaced since, so its present size says nothing about them.
std::int32_t FoundCount(const EigenResult& e) {
  return std::clamp(e.foundCount, 0, e.eigenvalues.rows());
}
std::int32_t ComponentCount(const EigenResult& e) { return e.eigenvectors.rows(); }
double Component(const EigenResult& e, std::int32_t i, std::int32_t k) {
  return k <= e.eigenvectors.cols() ? e.eigenvectors(i, k) : 0.0;
}
double Status(const EigenResult& e, std::int32_t k) { return ListEntry(e.statuses, k); }

// "EVC( i , position )= component ".
void EigenvectorComponent(Listing& d, const EigenResult& e, std::int32_t i, std::int32_t k) {
  d.Text("EVC(");
  d.Number(i);
  d.Text(",");
  d.Number(ListEntry(e.positions, k));
  d.Text(")=");
  d.Number(Component(e, i, k));
  d.EndLine();
}

void EigenvectorLayout(Listing& d, const EigenResult& e) {
  const std::int32_t found = FoundCount(e);
  if (found == 0) return;
  Line(d, "UNIT EIGENVECTORS FOUND:");
  d.EndLine();
  for (std::int32_t k = 1; k <= found; ++k) {
    if (Status(e, k) != 0.0) continue;  // only converged vectors are listed
    for (std::int32_t i = 1; i <= ComponentCount(e); ++i) EigenvectorComponent(d, e, i, k);
    d.EndLine();
  }
}

// In mode 1 the system holds only the right-hand sides of the saved LU factors.
void SystemLayout(Listing& d, const Workbench& wb) {
  const Matrix& s = wb.slot(FrameId::System).data;
  if (wb.systemMode != 1) {
    CommonLayout(d, "SYSTEM OF EQUATIONS:", "System(", s);
    return;
  }
  Line(d, "RIGHT-HAND SIDE OF SYSTEM SOLVED BY LU FACTORS:");
  for (std::int32_t i = 1; i <= s.rows(); ++i) {
    d.Text("R.H.S.(");
    d.Number(i);
    d.Text(")=");
    d.Number(s(i, 1));
    d.EndLine();
  }
  d.EndLine();
}

// A scalar result on a line of its own: "Determinant of A= 2 ".
void ScalarLine(Listing& d, std::string_view label, double value) {
  d.Text(label);
  d.Number(value);
  d.EndLine();
}

// A line of the status box beside an eigenvalue. Every message is 35 characters, so
// the closing asterisks stand one above the other.
void StatusLine(Listing& d, std::string_view message) {
  d.Column();
  Line(d, message);
}

// The parameter headings are padded to 29 characters, so the values start in one column.
void ParameterLine(Listing& d, std::string_view heading, const std::string& value) {
  constexpr std::size_t kWidth = 29;
  std::string line(heading.size() < kWidth ? kWidth - heading.size() : 0, ' ');
  line += heading;
  line += value;
  Line(d, line);
}

// Steps 2 to 13 of the whole-workbench listing; the font and the end of the document
// are PrintWorkbench's.
void ListWorkbench(const Core& core, Listing& d) {
  const Workbench& wb = core.wb;
  if (wb.exists(FrameId::A)) PrintResultListing(core, FrameId::A, d);
  if (wb.determinant.exists) ScalarLine(d, "Determinant of A=", wb.determinant.value);
  if (wb.trace.exists) ScalarLine(d, "Trace of A=", wb.trace.value);
  if (wb.definiteness.exists) Line(d, "Definiteness of A:" + wb.definiteness.text);
  if (wb.symmetry.exists) {
    Line(d, "Symmetric:" + wb.symmetry.text);
    d.EndLine();
  }
  for (FrameId f : {FrameId::B, FrameId::Sum, FrameId::Difference, FrameId::Product}) {
    if (wb.exists(f)) PrintResultListing(core, f, d);
  }
  // The permutation matrix shares the flag of L and U but is left out here: the map
  // of row exchanges says the same in fewer lines.
  if (wb.exists(FrameId::L)) {
    PrintResultListing(core, FrameId::L, d);
    PrintResultListing(core, FrameId::U, d);
    if (wb.exists(FrameId::Exchanges)) PrintResultListing(core, FrameId::Exchanges, d);
  }
  if (wb.exists(FrameId::Q)) {
    PrintResultListing(core, FrameId::Q, d);
    PrintResultListing(core, FrameId::R, d);
  }
  // Each result under its own flag: the adjoint, then the transpose.
  for (FrameId f : {FrameId::Inverse, FrameId::Adjoint, FrameId::Transpose}) {
    if (wb.exists(f)) PrintResultListing(core, f, d);
  }
  // The eigen listing stands for frames 12 and 13.
  if (wb.exists(FrameId::Eigenvalues)) PrintEigenListing(core, d);
  for (FrameId f : {FrameId::Created, FrameId::System, FrameId::Solution}) {
    if (wb.exists(f)) PrintResultListing(core, f, d);
  }
}

}  // namespace

void PrintResultListing(const Core& core, FrameId f, Listing& d) {
  const Workbench& wb = core.wb;
  const Matrix& m = wb.slot(f).data;
  switch (f) {
    case FrameId::A: CommonLayout(d, "MATRIX [A]:", "A(", m); return;
    case FrameId::B: CommonLayout(d, "MATRIX [B]:", "B(", m); return;
    case FrameId::Sum: CommonLayout(d, "SUM [A]+[B]:", "Sum(", m); return;
    case FrameId::Difference: CommonLayout(d, "DIFFERENCE [A]-[B]:", "Difference(", m); return;
    case FrameId::Product: CommonLayout(d, "PRODUCT [A][B]:", "Product(", m); return;
    case FrameId::L: LowerFactorLayout(d, m); return;
    case FrameId::U: UpperFactorLayout(d, m); return;
    case FrameId::Q: CommonLayout(d, "FACTOR WITH ORTHONORMAL COLUMNS (Q):", "Q(", m); return;
    case FrameId::R: CommonLayout(d, "UPPER TRIANGULAR FACTOR (R):", "R(", m); return;
    case FrameId::Inverse: CommonLayout(d, "INVERSE OF A", "Inverse(", m); return;
    case FrameId::Adjoint: CommonLayout(d, "ADJOINT OF A:", "Adjoint(", m); return;
    case FrameId::Transpose: TransposeLayout(d, m); return;
    case FrameId::Eigenvectors: EigenvectorLayout(d, wb.eigen); return;
    case FrameId::Eigenvalues:
      BareListLayout(d, "EIGENVALUES FOUND:", wb.eigen.eigenvalues, FoundCount(wb.eigen));
      return;
    case FrameId::Solution: LabelledListLayout(d, "SOLUTION:", "x(", m); return;
    case FrameId::Created: CommonLayout(d, "SPECIAL CREATED MATRIX:", "Created(", m); return;
    case FrameId::Permutation: CommonLayout(d, "PERMUTATION MATRIX:", "Permutation(", m); return;
    case FrameId::Exchanges: BareListLayout(d, "MAP OF ROW EXCHANGES:", m, m.rows()); return;
    case FrameId::System: SystemLayout(d, wb); return;
  }
}

void PrintEigenListing(const Core& core, Listing& d) {
  const EigenResult& e = core.wb.eigen;
  Line(d, "EIGENVALUES/EIGENVECTORS:");
  d.EndLine();
  ParameterLine(d, "MAXIMUM ERROR:", core.main[ctl::txtError].text);
  ParameterLine(d, "MAXIMUM # OF CYCLES:", core.main[ctl::txtMaxcy].text);
  ParameterLine(d, "EIGENVALUE SHIFT CRITERION:", core.main[ctl::txtErs].text);
  ParameterLine(d, "EIGENVECTOR ADDITIONAL SHIFT:", core.main[ctl::txtPert].text);
  const std::int32_t found = FoundCount(e);
  if (found == 0) return;

  d.EndLine();
  Line(d, "EIGENVALUES FOUND AND THEIR CORRESPONDING UNIT EIGENVECTORS:");
  d.EndLine();
  for (std::int32_t k = 1; k <= found; ++k) {
    // The eigenvalue line stays open: the status box or the vector continues it.
    d.Text("EVL(");
    d.Number(ListEntry(e.positions, k));
    d.Text(")=");
    d.Number(ListEntry(e.eigenvalues, k));
    const double status = Status(e, k);
    if (status == 1.0) {
      StatusLine(d, "***EIGENVECTOR DID NOT CONVERGE.***");
      StatusLine(d, "***REVIEW MAXIMUM ERROR.        ***");
      StatusLine(d, "***REVIEW MAXIMUM # OF CYCLES.  ***");
      StatusLine(d, "***REVIEW ADDITIONAL SHIFT.     ***");
      StatusLine(d, "***BEST RESULT WAS:             ***");
    } else if (status == -1.0) {
      StatusLine(d, "***ENCOUNTERED SINGULAR MATRIX. ***");
      StatusLine(d, "***REVIEW ADDITIONAL SHIFT.     ***");
    }
    if (status != -1.0) {
      // A vector that did not converge is shown as its last iterate.
      for (std::int32_t i = 1; i <= ComponentCount(e); ++i) {
        d.Column();
        EigenvectorComponent(d, e, i, k);
      }
    }
    d.EndLine();
  }
}

void EndPrintDocument(Core& core, Listing& listing) {
  PrintDocument document;
  document.lines = listing.Finish();
  PrintOrOfferPdf(core.desktop, std::move(document), "The listing", "it");
}

void PrintWorkbench(Core& core) {
  Printer& printer = core.desktop.DefaultPrinter();
  const std::string kept = printer.FontName();
  printer.SetFontName(kWorkbenchFont);
  WithinMemory(core, kPrintName, [&] {
    Listing document;
    ListWorkbench(core, document);
    EndPrintDocument(core, document);
  });
  printer.SetFontName(kept);
}

void cmdPrint_Click(Core& core, int f) {
  if (f < 0 || f >= kFrameCount) return;
  WithinMemory(core, kPrintName, [&] {
    Listing document;
    PrintResultListing(core, FrameAt(f), document);
    EndPrintDocument(core, document);
  });
}

void mnuPrint_Click(Core& core) { PrintWorkbench(core); }

}  // namespace mxb
