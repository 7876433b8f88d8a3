#pragma once

#include "core/Core.h"
#include "core/Ids.h"
#include "report/Listing.h"

namespace mxb {

// The printed listings: every result of the workbench, its eigen run and the whole
// workbench, as lines of items. They only read the workbench; the printer's font name
// is the one thing the whole-workbench listing changes, and it puts it back.

// The listing of frame f's result, written into the open document. The frame's Print
// button is reachable only while the frame is visible, so the exists-flag is not
// tested here; what is printed is read within the bounds of what the slot holds.
void PrintResultListing(const Core& core, FrameId f, Listing& document);

// The eigen run: its parameter fields as they stand now, then every eigenvalue found
// with its unit eigenvector or the box that says why there is none.
void PrintEigenListing(const Core& core, Listing& document);

// Ends the document: prints it on the default printer. Without a printer, or when
// printing fails, the person is told and may save the listing as a PDF file instead.
// An empty document sends nothing.
void EndPrintDocument(Core& core, Listing& document);

// The whole workbench in "Courier New", the printer's font name put back afterwards.
void PrintWorkbench(Core& core);

// The Print button of frame f.
void cmdPrint_Click(Core& core, int f);
// "Print" on the menu bar.
void mnuPrint_Click(Core& core);

}  // namespace mxb
