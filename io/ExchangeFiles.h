#pragma once

#include <string>
#include <string_view>

#include "core/Core.h"
#include "io/MatrixExchange.h"

namespace mxb {

// Matrices brought in from CSV, TSV and Matrix Market files, and sent out to them.

// The File menu's "Import into A...", "Import into B..." and "Import into the
// system...": the open dialog, then ImportExchangeFile.
void mnuImportA_Click(Core& core);
void mnuImportB_Click(Core& core);
void mnuImportSystem_Click(Core& core);

// Reads the exchange file at path into A, B or the system (target): within the shapes
// Create allows, the matrix replaces the target's as Retrieve replaces it (results
// computed from the old one stay; the system keeps its mode) and its window is shown.
// What the reader decided on its own (a header row skipped) is said in a box
// afterwards. A file that cannot be read, does not fit or is too large is refused with
// its name, line and reason, and nothing changes. True when the matrix went in.
bool ImportExchangeFile(Core& core, FrameId target, const std::string& path);

// Whether a file dropped on a grid is an exchange file, by its extension (.csv, .tsv,
// .mtx, .mm, in any case), rather than a block of numbers to paste.
bool IsExchangeFile(std::string_view path);

// A grid window's "Export as CSV..." and "Export as Matrix Market...": the matrix of
// frame f (a list as one column) through the save dialog.
void ExportMatrix(Core& core, FrameId f, ExchangeForm form);

}  // namespace mxb
