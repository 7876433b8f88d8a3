#pragma once

#include <string>
#include <vector>

#include "core/Core.h"

namespace mxb {

// The menu items that connect the program with the desktop: the help file and the
// About window (the association of .mxb files writes files, so it lives with the
// other files in io/AssociationFiles). Each reaches the desktop through the Desktop
// interface, so it runs the same under the tests' scripted desktop.

// The help file beside the executable.
inline constexpr std::string_view kHelpFileName = "mxb.chm";
// The lines printed onto the About window: three empty lines, then the product title
// and version.
std::vector<std::string> AboutLines();

// Opens the help file's table of contents in the help window.
void ShowHelp(Core& core);
// Shows the About window.
void ShowAbout(Core& core);

// The menu handlers.
void mnuHelp_Click(Core& core);
void mnuAbout_Click(Core& core);

}  // namespace mxb
