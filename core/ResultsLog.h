#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/grids/GridWindow.h"
#include "core/View.h"

namespace mxb {

struct Core;

// The Results window (frmResults) and its list of lines. Lines are only ever added at
// the end or all removed at once (ClearLog), never edited one by one; the window
// follows the line count and the clear generation, so an append costs the window only
// the new lines.
struct ResultsLog {
  bool created = false;  // the window exists from the first ShowResults to the end
  WindowState window;
  std::vector<std::string> lines;
  std::uint64_t clearCount = 0;  // bumped by every ClearLog
  // A note in plain words shown beside the lines, never among them: why the last
  // eigen run stopped before every eigenvalue settled. Empty when there is none.
  std::string note;
};

// The last line of every block: 80 em dashes (U+2014) in UTF-8, nothing else.
std::string_view RulerLine();

// Creates the Results window on first use and shows it in front.
void ShowResults(Core& core);
// Adds text as the new last line; the empty text adds an empty line.
void AppendLine(Core& core, std::string_view text);
void AppendRulerLine(Core& core);
// Removes every line: the click of cmdClearResults.
void ClearLog(Core& core);

// Every writer enables the main window's "Show Results" once it has written; nothing
// disables it again.
void EnableShowResults(Core& core);

// "Show Results" on the main window: restores a minimised Results window and shows it.
void cmdShowResults_Click(Core& core);
void cmdClearResults_Click(Core& core);

// A request to close the Results window. A close by the user is refused (true); in
// every case the window is hidden and keeps its lines.
bool frmResults_QueryUnload(Core& core, CloseOrigin origin);

}  // namespace mxb
