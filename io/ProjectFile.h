#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "io/ProjectFormat.h"

namespace mxb {

// The project file of the whole workbench: the File menu's Open, Save and Save As,
// a file dropped onto the main window and the project named on the command line.

void mnuOpen_Click(Core& core);
void mnuSave_Click(Core& core);
void mnuSaveAs_Click(Core& core);
// Files dropped onto the main window, as local paths in the order dropped: the first
// is opened as a project.
void FilesDropped(Core& core, const std::vector<std::string>& paths);
// The project named by the text after the program name, opened while the main window
// loads (after the grid column widths are known). No extension is appended.
void OpenStartupProject(Core& core, std::string_view commandLine);

// A path as the command line or a drop gives it: without the enclosing double quotes
// when it begins with one (the first and the last character go).
std::string UnquotedPath(std::string_view text);
// path with ".mxb" appended unless its last four characters are exactly ".mxb".
std::string WithProjectExtension(std::string path);

// The workbench as a project file carries it.
Project ProjectOf(const Core& core);
// Reads the project file at path and, when it is whole and fits, makes the workbench
// show exactly that project: the slots the file does not hold are cleared by their
// resets, the others set up and filled (their windows are not shown), the saved LU
// factors kept unless the file carries new ones. A file that cannot be read or does
// not fit is reported and changes nothing. True when the project was opened;
// CurrentPath is then path.
bool ReadProject(Core& core, const std::string& path);
// Writes the workbench to path; true on success, CurrentPath then being path.
bool WriteProject(Core& core, const std::string& path);
// Applies a checked project to the workbench.
void ApplyProject(Core& core, Project p);

}  // namespace mxb
