#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "core/Core.h"

namespace mxb::batch {

// The output of one workbench in the form asked for: the Results-log lines the run
// wrote, the scalar results of A's panel, then every matrix result on the workbench
// in frame order (A too when a task changed it), each with its caption and counts.
//
// text: the grids' wide texts in aligned columns; tsv: each entry with the shortest
// digits that read back as the same double; json: one object with the lines, the
// scalars and every result's shape and numbers (null for a cell that shows no
// number); latex: a bmatrix per result.
std::string FormatWorkbench(const Core& core, OutputForm form, const std::vector<std::string>& log,
                            bool withA);
// The same bytes written to out as they are made; the tsv form's rows are made on the
// program's threads, a block at a time.
void WriteWorkbench(std::ostream& out, const Core& core, OutputForm form, const std::vector<std::string>& log,
                    bool withA);

// The text std::to_chars(x) gives (the shortest digits that read back as x, in plain
// or exponent form, whichever is shorter), written from out on; at most
// kShortestTextMax characters. Returns the end.
inline constexpr int kShortestTextMax = 32;
char* ShortestText(char* out, double x);

// The cells of result f as CopyText copies them in tabs form, written to out; the
// rows of a result whose cells show their entries one for one are made on the
// program's threads.
void WriteTabs(std::ostream& out, const Core& core, FrameId f);

}  // namespace mxb::batch
