/*
 * Moves matrices between exchange files and the program's grids. Imports end in
 * ImportExchangeFile, which reads the whole file and checks its shape against the grid limits
 * before it touches the target. Exports take a copy of the matrix first, ask for a path and write
 * the copy through the safe save, so a frame with nothing to write opens no dialog.
 */
#include "io/ExchangeFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "core/grids/Populate.h"
#include "io/FileAccess.h"
#include "io/MatrixFiles.h"

namespace mxb {

namespace {

std::string_view TargetName(FrameId f) {
  if (f == FrameId::A) return "A";
  if (f == FrameId::B) return "B";
  return "the system";
}

void Refuse(Core& core, const std::string& text) { ShowOkMessage(core.desktop, text, MessageIcon::Critical); }

void ImportThroughDialog(Core& core, FrameId target) {
  const std::string path = core.desktop.ChooseFileToOpen(FileDialogFor::Exchange);
  if (path.empty()) return;
  ImportExchangeFile(core, target, path);
}

}  // namespace

void mnuImportA_Click(Core& core) { ImportThroughDialog(core, FrameId::A); }
void mnuImportB_Click(Core& core) { ImportThroughDialog(core, FrameId::B); }
void mnuImportSystem_Click(Core& core) { ImportThroughDialog(core, FrameId::System); }

bool IsExchangeFile(std::string_view path) {
  // Only the last extension counts: "data.csv.txt" gives ".txt" and is not taken, and a file named
  // just ".csv" has no extension at all.
  std::string ext = std::filesystem::path(std::string(path)).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".csv" || ext == ".tsv" || ext == ".mtx" || ext == ".mm";
}

bool ImportExchangeFile(Core& core, FrameId target, const std::string& path) {
  std::optional<ImportedMatrix> read =
      ReadFileAs<ImportedMatrix>(core, path, "a CSV or Matrix Market file", &ReadExchangeFile);
  if (!read) return false;
  const std::int32_t rows = read->values.rows();
  const std::int32_t cols = read->values.cols();
  // The grid must show the shape in both displays, as Create requires.
  const std::int64_t maxCols = MaxGridColumns(core.wb);
  const std::int64_t maxRows = MaxGridRows(core.wb);
  if (cols > maxCols || rows > maxRows) {
    // When both limits are exceeded, the message gives the one for columns.
    const bool wide = cols > maxCols;
    Refuse(core, "The file \"" + path + "\" holds a matrix of " + IntegerText(rows) + " rows and " +
                     IntegerText(cols) + " columns; the grid of " + std::string(TargetName(target)) +
                     " can show at most " + IntegerText(wide ? maxCols : maxRows) +
                     (wide ? " columns." : " rows.") + " Nothing has been changed.");
    return false;
  }
  const std::string what = "Importing into " + std::string(TargetName(target));
  const bool done = WithinMemory(core, what, [&] {
    if (target == FrameId::System) {
      SystemSection s;
      // Only the values are moved out of read; its notes are still needed below.
      s.system = std::move(read->values);
      s.mode = core.wb.systemMode;
      ApplySystem(core, std::move(s), true);
    } else {
      PublishMatrix(core, target, std::move(read->values));
    }
  });
  if (!done) return false;
  // Reached only when WithinMemory reported success, so an import that ran out of memory leaves
  // the history alone.
  core.history.Forget(target);
  ShowHistory(core);
  if (!read->notes.empty()) {
    std::string text = "\"" + path + "\" went into " + std::string(TargetName(target)) + ".";
    for (const std::string& note : read->notes) text += "\r" + note;
    ShowOkMessage(core.desktop, text, MessageIcon::None);
  }
  core.desktop.RaiseMainWindow();
  return true;
}

void ExportMatrix(Core& core, FrameId f, ExchangeForm form) {
  // The index is checked against the range first, so that exists is not asked about a value
  // outside the frames.
  if (Index(f) < 0 || Index(f) >= kFrameCount || !core.wb.exists(f)) return;
  Matrix m;
  // The system is copied straight from its slot and the other frames go through SlotBlock. Where
  // that gives nothing, m stays empty and the export ends below.
  if (f == FrameId::System) {
    m = core.wb.slot(f).data;
  } else if (std::optional<MatrixBlock> block = SlotBlock(core.wb, f)) {
    m = std::move(block->values);
  }
  if (m.empty()) return;
  const std::string path = core.desktop.ChooseFileToSave(FileDialogFor::Exchange);
  if (path.empty()) return;
  WithinMemory(core, "Exporting \"" + std::string(Info(f).frameCaption) + "\"", [&] {
    WriteFileSafely(core, path, [&](std::ostream& out) {
      if (form == ExchangeForm::Csv) {
        WriteCsv(out, m);
      } else {
        WriteMatrixMarket(out, m);
      }
    });
  });
}

}  // namespace mxb
