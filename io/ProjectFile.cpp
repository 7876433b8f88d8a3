#include "io/ProjectFile.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "core/MatrixPanel.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/Snapshot.h"
#include "core/TaskRun.h"
#include "core/systems/SystemPanel.h"
#include "core/tasks/Adjoint.h"
#include "core/tasks/Basic.h"
#include "core/tasks/CreatedMatrix.h"
#include "core/tasks/Definiteness.h"
#include "core/tasks/Determinant.h"
#include "core/tasks/Eigen.h"
#include "core/tasks/Inverse.h"
#include "core/tasks/LUFactors.h"
#include "core/tasks/QRFactors.h"
#include "io/FileAccess.h"
#include "io/MatrixFiles.h"

namespace mxb {

namespace {

using F = ProjectFlag;

// The slots whose blocks a project carries, each with the flag that announces it.
struct CarriedSlot {
  ProjectFlag flag;
  FrameId slot;
};
constexpr CarriedSlot kCarriedSlots[] = {
    {F::A, FrameId::A},
    {F::B, FrameId::B},
    {F::Sum, FrameId::Sum},
    {F::Difference, FrameId::Difference},
    {F::Product, FrameId::Product},
    {F::LU, FrameId::L},
    {F::LU, FrameId::U},
    {F::QR, FrameId::Q},
    {F::QR, FrameId::R},
    {F::Inverse, FrameId::Inverse},
    {F::Adjoint, FrameId::Adjoint},
    {F::Transpose, FrameId::Transpose},
    {F::Created, FrameId::Created},
    {F::Solution, FrameId::Solution},
};

// The number a field shows, as the eigen section keeps it; a text beyond the 64-bit
// range is kept as 0, which the next run refuses like the field itself.
double FieldValue(const Core& core, ControlId field) {
  return LeadingNumber(core.main[field].text).value_or(0.0);
}

// The cycle limit as the run counts it: rounded half to even, within the 32-bit range.
std::int32_t CycleLimitOf(double value) {
  const double r = std::nearbyint(value);
  if (!(r > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

EigenSection EigenOf(const Core& core) {
  const EigenResult& e = core.wb.eigen;
  EigenSection s;
  s.errorBound = FieldValue(core, ctl::txtError);
  s.cycleLimit = FieldValue(core, ctl::txtMaxcy);
  s.shiftCriterion = FieldValue(core, ctl::txtErs);
  s.additionalShift = FieldValue(core, ctl::txtPert);
  s.found = e.foundCount;
  if (s.found < 1) {
    s.found = 0;
    return s;
  }
  s.eigenvalues = Matrix(s.found, 1);
  s.statuses = Matrix(s.found, 1);
  s.positions = Matrix(s.found, 1);
  for (std::int32_t k = 1; k <= s.found; ++k) {
    if (k <= e.eigenvalues.rows()) s.eigenvalues(k, 1) = e.eigenvalues(k, 1);
    if (k <= e.statuses.rows()) s.statuses(k, 1) = e.statuses(k, 1);
    if (k <= e.positions.rows()) s.positions(k, 1) = e.positions(k, 1);
    if (s.statuses(k, 1) == 0.0) ++s.converged;
  }
  if (s.converged == 0) return s;
  s.order = e.order;
  s.vectors = Matrix(s.order, s.found);
  for (std::int32_t i = 1; i <= s.order && i <= e.eigenvectors.rows(); ++i) {
    for (std::int32_t k = 1; k <= s.found && k <= e.eigenvectors.cols(); ++k) {
      s.vectors(i, k) = e.eigenvectors(i, k);
    }
  }
  return s;
}

// A list of `order` entries whose first ones are those of `first`.
Matrix Padded(const Matrix& first, std::int32_t order) {
  Matrix m(order, 1);
  for (std::int32_t i = 1; i <= first.rows() && i <= order; ++i) m(i, 1) = first(i, 1);
  return m;
}

void ApplyEigen(Core& core, EigenSection s, std::int32_t orderOfA) {
  Workbench& wb = core.wb;
  wb.eigenParameters = {s.errorBound, CycleLimitOf(s.cycleLimit), s.shiftCriterion,
                        s.additionalShift};
  core.main[ctl::txtError].text = WideText(s.errorBound);
  core.main[ctl::txtMaxcy].text = IntegerText(wb.eigenParameters.cycleLimit);
  core.main[ctl::txtErs].text = WideText(s.shiftCriterion);
  core.main[ctl::txtPert].text = WideText(s.additionalShift);
  // A run that found nothing is remembered as such; it shows no frame.
  wb.setExists(FrameId::Eigenvalues, true);
  if (s.found == 0) return;

  // Without vectors the file does not say the order; A's, when it can be, else the
  // smallest that holds the eigenvalues.
  const std::int32_t order = s.converged > 0 ? s.order : (orderOfA >= s.found ? orderOfA : s.found);
  EigenResult e;
  e.order = order;
  e.foundCount = s.found;
  e.eigenvalues = Padded(s.eigenvalues, order);
  e.positions = Padded(s.positions, order);
  e.statuses = std::move(s.statuses);
  e.eigenvectors = s.converged > 0 ? std::move(s.vectors) : Matrix(order, s.found);
  e.convergedCount = s.converged;
  wb.eigen = std::move(e);

  PublishSlot(core, FrameId::Eigenvalues, {.showWindow = false});
  if (s.converged > 0) {
    PublishSlot(core, FrameId::Eigenvectors, {.showWindow = false});
    // The column display counts the converged vectors; the grid has a column for
    // every eigenvalue found.
    core.main[Info(FrameId::Eigenvectors).colsDisplay].text = IntegerText(s.converged);
  }
}

// The permutation matrix of a map of exchanges: entry (i, map(i)) is 1.
Matrix PermutationOf(const Matrix& map) {
  const std::int32_t n = map.rows();
  Matrix p(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    p(i, static_cast<std::int32_t>(std::nearbyint(map(i, 1)))) = 1.0;
  }
  return p;
}

// Clears every result, matrix and scalar the project does not hold, by the resets
// the workbench uses everywhere else. The families of L, U and the map, of the eigen
// results and of the system are cleared as a whole and rebuilt from the file.
void ClearWhatIsNotHeld(Core& core, const Project& p) {
  if (!p.block(FrameId::A)) RemoveMatrixA(core);
  if (!p.flag(F::Determinant)) ResetDeterminant(core);
  if (!p.flag(F::Trace)) ResetTrace(core);
  if (!p.flag(F::Definiteness)) ResetDefiniteness(core);
  if (!p.flag(F::Symmetry)) ResetSymmetry(core);
  if (!p.block(FrameId::B)) RemoveMatrixB(core);
  if (!p.block(FrameId::Sum)) ResetSum(core);
  if (!p.block(FrameId::Difference)) ResetDifference(core);
  if (!p.block(FrameId::Product)) ResetProduct(core);
  if (!p.block(FrameId::L) || !p.block(FrameId::Exchanges)) ResetLU(core);
  if (!p.block(FrameId::Q)) ResetQR(core);
  if (!p.block(FrameId::Inverse)) ResetInverse(core);
  if (!p.block(FrameId::Adjoint)) ResetAdjoint(core);
  if (!p.block(FrameId::Transpose)) ResetTranspose(core);
  ResetEigenResults(core);
  if (!p.block(FrameId::Created)) ResetCreated(core);
  ResetSystem(core);
}

}  // namespace

std::string UnquotedPath(std::string_view text) {
  std::string path(text);
  if (!path.empty() && path.front() == '"') {
    path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
  }
  return path;
}

std::string WithProjectExtension(std::string path) {
  constexpr std::string_view kExtension = ".mxb";
  if (path.size() < kExtension.size() ||
      std::string_view(path).substr(path.size() - kExtension.size()) != kExtension) {
    path += kExtension;
  }
  return path;
}

Project ProjectOf(const Core& core) {
  const Workbench& wb = core.wb;
  Project p;
  p.setFlag(F::A, wb.exists(FrameId::A));
  p.setFlag(F::Determinant, wb.determinant.exists);
  p.setFlag(F::Trace, wb.trace.exists);
  p.setFlag(F::Definiteness, wb.definiteness.exists);
  p.setFlag(F::Symmetry, wb.symmetry.exists);
  p.setFlag(F::B, wb.exists(FrameId::B));
  p.setFlag(F::Sum, wb.exists(FrameId::Sum));
  p.setFlag(F::Difference, wb.exists(FrameId::Difference));
  p.setFlag(F::Product, wb.exists(FrameId::Product));
  p.setFlag(F::LU, wb.exists(FrameId::L));
  p.setFlag(F::Exchanges, wb.exists(FrameId::Exchanges));
  p.setFlag(F::QR, wb.exists(FrameId::Q));
  p.setFlag(F::Inverse, wb.exists(FrameId::Inverse));
  p.setFlag(F::Adjoint, wb.exists(FrameId::Adjoint));
  p.setFlag(F::Transpose, wb.exists(FrameId::Transpose));
  p.setFlag(F::Eigenvalues, wb.exists(FrameId::Eigenvalues));
  p.setFlag(F::Eigenvectors, wb.exists(FrameId::Eigenvectors));
  p.setFlag(F::Created, wb.exists(FrameId::Created));
  p.setFlag(F::System, wb.exists(FrameId::System));
  p.setFlag(F::Solution, wb.exists(FrameId::Solution));

  for (const CarriedSlot& c : kCarriedSlots) {
    if (p.flag(c.flag)) p.block(c.slot) = wb.slot(c.slot).data;
  }
  if (CarriesExchanges(p)) p.block(FrameId::Exchanges) = wb.slot(FrameId::Exchanges).data;
  p.determinant = wb.determinant.value;
  p.trace = wb.trace.value;
  p.definiteness = wb.definiteness.text;
  p.symmetry = wb.symmetry.text;
  if (p.flag(F::Eigenvalues)) p.eigen = EigenOf(core);
  if (p.flag(F::System)) p.system = SystemOf(core);
  return p;
}

void ApplyProject(Core& core, Project p) {
  Workbench& wb = core.wb;
  // An opened project starts the history afresh: nothing before it can be undone.
  core.history.Clear();
  ShowHistory(core);
  core.main[ctl::cmdShowResults].enabled = true;
  core.main[ctl::mnuPrint].enabled = true;
  ClearWhatIsNotHeld(core, p);

  const PublishOptions hidden{.showWindow = false};
  auto publish = [&](FrameId f) {
    if (p.block(f)) PublishMatrix(core, f, std::move(*p.block(f)), hidden);
  };
  const std::int32_t orderOfA = p.block(FrameId::A) ? p.block(FrameId::A)->rows() : 0;
  publish(FrameId::A);
  if (wb.exists(FrameId::A) && p.flag(F::A)) {
    wb.workRows = wb.A().rows();
    wb.workCols = wb.A().cols();
  }
  if (p.flag(F::Determinant)) {
    wb.determinant = {p.determinant, true};
    core.main[ctl::lblDeterminantOfA].text = WideText(p.determinant);
  }
  if (p.flag(F::Trace)) {
    wb.trace = {p.trace, true};
    core.main[ctl::lblTraceOfA].text = WideText(p.trace);
  }
  if (p.flag(F::Definiteness)) {
    core.main[ctl::lblDefiniteness].text = p.definiteness;
    wb.definiteness = {std::move(p.definiteness), true};
  }
  if (p.flag(F::Symmetry)) {
    core.main[ctl::lblSymmetry].text = p.symmetry;
    wb.symmetric = p.symmetry == "Yes";
    wb.symmetry = {std::move(p.symmetry), true};
  }
  publish(FrameId::B);
  publish(FrameId::Sum);
  publish(FrameId::Difference);
  publish(FrameId::Product);
  publish(FrameId::L);
  publish(FrameId::U);
  if (p.block(FrameId::Exchanges)) {
    Matrix permutation = PermutationOf(*p.block(FrameId::Exchanges));
    publish(FrameId::Exchanges);
    PublishMatrix(core, FrameId::Permutation, std::move(permutation), hidden);
  }
  publish(FrameId::Q);
  publish(FrameId::R);
  publish(FrameId::Inverse);
  publish(FrameId::Adjoint);
  publish(FrameId::Transpose);
  if (p.eigen) ApplyEigen(core, std::move(*p.eigen), orderOfA);
  publish(FrameId::Created);
  if (p.system) ApplySystem(core, std::move(*p.system), false);
  publish(FrameId::Solution);
}

bool ReadProject(Core& core, const std::string& path) {
  std::optional<Project> p = ReadFileAs<Project>(core, path, "a project file",
                                                 [](std::istream& in) { return ReadProject(in); });
  if (!p) return false;
  // The file is whole; its grids may still not fit into memory beside what the
  // workbench holds. A copy of the workbench is taken first, so that a project that
  // does not fit leaves everything as it was instead of half a project.
  std::optional<CoreSnapshot> before;
  const std::string what = "Opening the project \"" + path + "\"";
  if (!WithinMemory(core, what, [&] { before.emplace(core); })) return false;
  try {
    ApplyProject(core, std::move(*p));
  } catch (const std::bad_alloc&) {
    before->RestoreInto(core);
    ReportOutOfMemory(core, what);
    return false;
  }
  core.wb.CurrentPath = path;
  core.desktop.RaiseMainWindow();
  return true;
}

bool WriteProject(Core& core, const std::string& path) {
  bool written = false;
  WithinMemory(core, "Saving the project", [&] {
    const Project p = ProjectOf(core);
    written = WriteFileSafely(core, path, [&](std::ostream& out) { WriteProject(out, p); });
  });
  if (written) core.wb.CurrentPath = path;
  return written;
}

void mnuOpen_Click(Core& core) {
  if (!core.main[ctl::mnuOpen].enabled) return;  // greyed once A or B came from a file
  const std::string path = core.desktop.ChooseFileToOpen(FileDialogFor::Project);
  if (path.empty()) return;
  ReadProject(core, WithProjectExtension(path));
}

void mnuSave_Click(Core& core) {
  std::string path = core.wb.CurrentPath;
  if (path.empty()) path = core.desktop.ChooseFileToSave(FileDialogFor::Project);
  if (path.empty()) return;
  WriteProject(core, WithProjectExtension(std::move(path)));
}

void mnuSaveAs_Click(Core& core) {
  std::string path = core.desktop.ChooseFileToSave(FileDialogFor::Project);
  if (path.empty()) return;
  WriteProject(core, WithProjectExtension(std::move(path)));
}

void FilesDropped(Core& core, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const std::string path = UnquotedPath(paths.front());
  if (!path.empty()) ReadProject(core, path);
}

void OpenStartupProject(Core& core, std::string_view commandLine) {
  const std::string path = UnquotedPath(commandLine);
  if (!path.empty()) ReadProject(core, path);
}

}  // namespace mxb
