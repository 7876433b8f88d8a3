#pragma once

#include <string>
#include <vector>

#include "core/Core.h"

namespace mxb {

// The menu items that connect the program with the desktop: the association of .mxb
// files, the help file and the About window. Each reaches the desktop through the
// Desktop interface, so it runs the same under the tests' scripted desktop.

// The help file beside the executable.
inline constexpr std::string_view kHelpFileName = "mxb.chm";
// The lines printed onto the About window: three empty lines, then the product title
// and version.
std::vector<std::string> AboutLines();

// Associates *.mxb with the program: writes the MIME package and the desktop entry
// into the user's data folder, then lets the desktop's tools (update-mime-database,
// update-desktop-database, xdg-mime) take them in where they are installed. Nothing is
// shown on success; a file that cannot be written is reported.
void AssociateExtension(Core& core);
// Opens the help file's table of contents in the help window.
void ShowHelp(Core& core);
// Shows the About window.
void ShowAbout(Core& core);

// The menu handlers.
void mnuAssociate_Click(Core& core);
void mnuHelp_Click(Core& core);
void mnuAbout_Click(Core& core);

}  // namespace mxb
