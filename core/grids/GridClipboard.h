#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Core.h"

namespace mxb {

// Matrices in and out of the grid windows as text: copied to the clipboard in forms
// that spreadsheets, papers and numeric programs read, and pasted (or dropped) into
// the grids the person may edit.

enum class CopyForm {
  Tabs,          // rows of tab-separated entries, for spreadsheets and text files
  LaTeX,         // a bmatrix environment
  ArrayLiteral,  // [1 2; 3 4]
};

// The person selected the cells of `range` in window f (nullopt: the selection was
// cleared). Only data cells count; a single cell, which every click selects, counts
// as no selection. Selecting changes no entry.
void MSFlexGrid_SelChange(Core& core, FrameId f, std::optional<CellRange> range);

// The numbers of the selected cells of window f, or of the whole matrix when nothing
// is selected, in the given form. Each entry is written with the shortest digits that
// read back to the same 64-bit value, with a period whatever the locale. A cell that
// shows no number (a vector that did not converge) is left empty ("NaN" in an array
// literal, so the rows keep their length). Empty when the window shows no numbers.
std::string CopyText(const Core& core, FrameId f, CopyForm form);
// Copy, and the context menu's copies: the text above onto the clipboard.
void CopyCells(Core& core, FrameId f, CopyForm form);

// Ctrl+V and the context menu's Paste into window f: the clipboard's text as a block.
void PasteCells(Core& core, FrameId f);
// Writes a block of numbers into editable window f from its current cell on: rows on
// lines, entries separated by tabs, semicolons, commas or blanks (the first of these
// that the block uses), a comma read as the decimal separator when the block
// separates its entries otherwise. Each entry goes in as if typed. A block that does
// not fit inside the matrix from the current cell, or holds a text that is not a
// number, is refused whole with a message box naming its row and column, and nothing
// changes. `source` names where the block came from in the messages ("the
// clipboard", a file's name). True when the block went in.
bool PasteText(Core& core, FrameId f, std::string_view text, std::string_view source);

// The rows and the most entries in a row of a block as PasteText reads it (blank
// lines around it ignored); nothing when the block holds no entries.
std::optional<std::pair<std::int32_t, std::int32_t>> BlockShape(std::string_view text);

// The Results window's lines `rows` (0-based, in order; all lines when empty), one per
// line, onto the clipboard.
void CopyResultsLines(Core& core, const std::vector<int>& rows);

}  // namespace mxb
