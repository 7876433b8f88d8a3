#pragma once

#include <string>
#include <string_view>

#include "core/Core.h"

namespace mxb {

// "Associate .mxb extension with this program": the MIME package and the desktop
// entry (their texts come from core/Association) written into the user's data folder.

// Writes the package to dataHome/mime/packages and the entry to dataHome/applications,
// creating the folders when missing. Each file goes through the safe write of every
// save (a temporary file synced to the disk, then renamed; a link followed; the
// permissions kept), so a failed write leaves the file that was there. Returns an
// empty text on success, else what went wrong.
std::string WriteAssociationFiles(std::string_view dataHome, std::string_view programFolder);

// Associates *.mxb with the program: writes both files, then lets the desktop's tools
// (update-mime-database, update-desktop-database, xdg-mime) take them in where they
// are installed. Nothing is shown on success; a file that cannot be written is
// reported.
void AssociateExtension(Core& core);

// The menu handler.
void mnuAssociate_Click(Core& core);

}  // namespace mxb
