/*
 * Carries out the save and retrieve commands for matrices, the system and its LU factors, moving
 * data between files and the workbench. Each command asks for a path and stops quietly if there is
 * none. Retrieving reads and checks the whole file before the workbench is touched; saving gathers
 * a block or section and writes it through SaveTo. CurrentPath is set only once a command has
 * succeeded, so a cancelled or failed one leaves the former path in place.
 */
#include "io/MatrixFiles.h"

#include <istream>
#include <utility>

#include "core/Lifecycle.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "core/systems/SystemPanel.h"
#include "io/FileAccess.h"

namespace mxb {

namespace {

// These modes are also the indexes of the OptSystem options, so SystemOf and ApplySystem pass them
// on without conversion.
constexpr int kModeByLUFactors = 1;
constexpr int kModeOverdetermined = 2;

// The open dialog: the chosen name, or empty when cancelled.
std::string ChooseOpenFile(Core& core) { return core.desktop.ChooseFileToOpen(); }

void Refuse(Core& core, const std::string& text) {
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

// The first n entries of a list kept in a longer one (the eigenvalues have room for
// every eigenvalue the order allows).
Matrix Leading(const Matrix& list, std::int32_t n) {
  // With room for 5 eigenvalues and 3 found, the result has 3 rows and 1 column; with none found
  // it is an empty matrix.
  if (n < 1) return Matrix();
  Matrix m(n, 1);
  for (std::int32_t i = 1; i <= n && i <= list.rows(); ++i) m(i, 1) = list(i, 1);
  return m;
}

// Retrieve A or B: a matrix, not a list and not empty, published without its window.
void RetrieveMatrix(Core& core, FrameId f) {
  const std::string path = ChooseOpenFile(core);
  if (path.empty()) return;
  std::optional<MatrixBlock> block =
      ReadFileAs<MatrixBlock>(core, path, "a matrix file", &ReadMatrixFile);
  if (!block) return;
  const std::string name = f == FrameId::A ? "A" : "B";
  // Both refusals come before anything is published, which makes the message's promise that
  // nothing has changed true.
  if (block->list || block->values.empty()) {
    Refuse(core,
           "The file \"" + path + "\" holds " +
               (block->values.empty() ? std::string("no entries") : "a list (column count 0)") +
               ", not a matrix that could become " + name + ". Nothing has been changed.");
    return;
  }
  const bool published = WithinMemory(core, "Retrieving matrix " + name, [&] {
    PublishMatrix(core, f, std::move(block->values), {.showWindow = false});
  });
  // The history is forgotten only after the new matrix is in place; when publishing fails, the
  // earlier history stays.
  if (!published) return;
  core.history.Forget(f);
  ShowHistory(core);
  core.wb.CurrentPath = path;
  // Once A or B has come from a file, a project may no longer be opened over them.
  core.main[ctl::mnuOpen].enabled = false;
  core.desktop.RaiseMainWindow();
}

// The LineWriter lives only while WriteFileSafely runs the callback, so write must not keep a
// reference to it.
bool SaveTo(Core& core, const std::string& path, const std::function<void(LineWriter&)>& write) {
  return WriteFileSafely(core, path, [&](std::ostream& out) {
    LineWriter w(out);
    write(w);
  });
}

}  // namespace

std::string ChooseSaveFile(Core& core) { return core.desktop.ChooseFileToSave(); }

std::optional<MatrixBlock> SlotBlock(const Workbench& wb, FrameId f) {
  const int i = Index(f);
  // The system gives nothing here because it is saved with its mode and factors, which SystemOf
  // collects. The index is checked before any slot is looked up.
  if (i < 0 || i >= kFrameCount || f == FrameId::System) return std::nullopt;
  MatrixBlock b;
  const EigenResult& e = wb.eigen;
  switch (f) {
    case FrameId::Eigenvectors: {
      // The result is sized by the order and the number found, not by the stored matrix; without
      // any found it stays empty. The loops stop at whichever size is smaller, so neither matrix
      // is read or written outside its bounds.
      if (e.order >= 1 && e.foundCount >= 1) {
        b.values = Matrix(e.order, e.foundCount);
        for (std::int32_t r = 1; r <= e.order && r <= e.eigenvectors.rows(); ++r) {
          for (std::int32_t c = 1; c <= e.foundCount && c <= e.eigenvectors.cols(); ++c) {
            b.values(r, c) = e.eigenvectors(r, c);
          }
        }
      }
      return b;
    }
    case FrameId::Eigenvalues:
      b.list = true;
      b.values = Leading(e.eigenvalues, e.foundCount);
      return b;
    case FrameId::Solution:
    case FrameId::Exchanges:
      b.list = true;
      b.values = wb.slot(f).data;
      return b;
    default: b.values = wb.slot(f).data; return b;
  }
}

LUFactors SavedFactors(const Workbench& wb) { return {wb.savedL, wb.savedU, wb.savedMap}; }

SystemSection SystemOf(const Core& core) {
  SystemSection s;
  s.system = core.wb.slot(FrameId::System).data;
  const int selected = SelectedOption(core.main, ctl::OptSystem);
  // The option selected in the window takes precedence; the stored mode serves when none is
  // selected.
  s.mode = selected >= 0 ? selected : core.wb.systemMode;
  // Factors are attached in this mode alone; in the others lu is left unset.
  if (s.mode == kModeByLUFactors) s.lu = SavedFactors(core.wb);
  return s;
}

void ApplySystem(Core& core, SystemSection s, bool showWindow) {
  // The sizes are taken now because s.system is moved away before the text boxes are filled.
  const std::int32_t rows = s.system.rows();
  const std::int32_t cols = s.system.cols();
  // Comes first, so that nothing it clears can be part of the system being brought in.
  ResetSystem(core);
  if (s.mode == kModeByLUFactors && s.lu && !s.lu->empty()) {
    Workbench& wb = core.wb;
    wb.savedL = std::move(s.lu->L);
    wb.savedU = std::move(s.lu->U);
    wb.savedMap = std::move(s.lu->map);
    wb.savedLU = true;
  }
  SelectOption(core.main, ctl::OptSystem, s.mode);
  OptSystem_Click(core, s.mode);
  PublishMatrix(core, FrameId::System, std::move(s.system), {.showWindow = showWindow});
  // Filled last, so that these sizes stand whatever the calls above wrote.
  core.main[ctl::txtEquations].text = IntegerText(rows);
  // An overdetermined system has its right side as the last column: 5 rows and 4 columns mean 5
  // equations in 3 unknowns. In the other modes there are as many unknowns as rows.
  core.main[ctl::txtUnknowns].text = IntegerText(s.mode == kModeOverdetermined ? cols - 1 : rows);
}

void cmdSave_Click(Core& core, int f) {
  if (f < 0 || f >= kFrameCount) return;
  const FrameId frame = FrameAt(f);
  if (!core.wb.exists(frame)) return;  // its Save is out of reach then
  const std::string path = ChooseSaveFile(core);
  if (path.empty()) return;
  // Set inside the callback, so it stays false if the work is given up before the file is written.
  bool saved = false;
  WithinMemory(core, "Saving \"" + std::string(Info(frame).frameCaption) + "\"", [&] {
    if (frame == FrameId::System) {
      const SystemSection s = SystemOf(core);
      saved = SaveTo(core, path, [&](LineWriter& w) { WriteSystemSection(w, s); });
    } else {
      // value() cannot fail here: the index was checked above and the system took the other
      // branch.
      const MatrixBlock b = SlotBlock(core.wb, frame).value();
      saved = SaveTo(core, path, [&](LineWriter& w) { WriteMatrixBlock(w, b.values, b.list); });
    }
  });
  if (saved) core.wb.CurrentPath = path;
}

void cmdRetrieveA_Click(Core& core) { RetrieveMatrix(core, FrameId::A); }
void cmdRetrieveB_Click(Core& core) { RetrieveMatrix(core, FrameId::B); }

void cmdRetrieveSystem_Click(Core& core) {
  const std::string path = ChooseOpenFile(core);
  if (path.empty()) return;
  std::optional<SystemSection> s =
      ReadFileAs<SystemSection>(core, path, "a system file", &ReadSystemFile);
  if (!s) return;
  const bool applied =
      WithinMemory(core, "Retrieving the system", [&] { ApplySystem(core, std::move(*s), true); });
  if (!applied) return;
  core.wb.CurrentPath = path;
  core.desktop.RaiseMainWindow();
}

void cmdSaveLU_Click(Core& core) {
  if (!core.wb.savedLU) return;  // the button is disabled then
  const std::string path = ChooseSaveFile(core);
  if (path.empty()) return;
  bool saved = false;
  WithinMemory(core, "Saving the LU factors", [&] {
    // The factors are gathered inside WithinMemory, so that running short of memory there is
    // handled like a shortage while writing.
    const LUFactors lu = SavedFactors(core.wb);
    saved = SaveTo(core, path, [&](LineWriter& w) { WriteLUSection(w, lu); });
  });
  if (saved) core.wb.CurrentPath = path;
}

void cmdRetrieveLU_Click(Core& core) {
  const std::string path = ChooseOpenFile(core);
  if (path.empty()) return;
  std::optional<LUFactors> lu = ReadFileAs<LUFactors>(core, path, "an LU-factor file", &ReadLUFile);
  if (!lu) return;
  // Must come before the moves below, which replace the saved factors.
  if (lu->empty()) {
    Refuse(core, "The file \"" + path + "\" holds no LU factors. Nothing has been changed.");
    return;
  }
  Workbench& wb = core.wb;
  // Read before L is moved out of lu; the same order then fills both boxes, as equations and
  // unknowns are equal in number here.
  const std::string order = IntegerText(lu->L.rows());
  wb.savedL = std::move(lu->L);
  wb.savedU = std::move(lu->U);
  wb.savedMap = std::move(lu->map);
  wb.savedLU = true;
  wb.CurrentPath = path;
  core.main[ctl::txtEquations].text = order;
  core.main[ctl::txtUnknowns].text = order;
  core.main[ctl::cmdCreateSystem].enabled = true;
  core.main[ctl::cmdRetrieveSystem].enabled = true;
}

}  // namespace mxb
