/*
 * Installs the file association for the current user as two text files and then has the desktop's
 * own tools pick them up. AssociateExtension finds the data folder from the environment and hands
 * it to WriteAssociationFiles, which checks the program folder before anything is written. Errors
 * travel upward as texts, empty meaning success, and AssociateExtension turns them into a message
 * box.
 */
#include "io/AssociationFiles.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "core/Association.h"
#include "core/desktop/Desktop.h"
#include "io/FileAccess.h"

namespace mxb {

namespace {

namespace fs = std::filesystem;

std::string WriteText(const std::string& path, const std::string& text) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A folder that already exists leaves ec clear, so repeating the association goes on to the
  // write.
  if (ec) return "Cannot create the folder " + folder.string() + ": " + ec.message();
  const std::string cause = WriteFileDurably(
      path, [&](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
  if (!cause.empty()) return "Cannot write " + path + ": " + cause;
  return {};
}

}  // namespace

std::string WriteAssociationFiles(std::string_view dataHome, std::string_view programFolder) {
  std::string error = UnfitProgramFolder(programFolder);
  if (!error.empty()) return error;
  const std::string packages = JoinPath(JoinPath(dataHome, "mime"), "packages");
  error = WriteText(JoinPath(packages, kMimePackageName), MimePackageText());
  // A failure here leaves the desktop entry unwritten; a failure of the entry below leaves the new
  // package in place.
  if (!error.empty()) return error;
  const std::string entry = DesktopEntryText(JoinPath(programFolder, kExecutableName),
                                             JoinPath(programFolder, kIconFileName));
  return WriteText(JoinPath(JoinPath(dataHome, "applications"), kDesktopEntryName), entry);
}

void AssociateExtension(Core& core) {
  Desktop& desktop = core.desktop;
  const std::optional<std::string> dataHome = UserDataHome(
      desktop.EnvironmentVariable("XDG_DATA_HOME"), desktop.EnvironmentVariable("HOME"));
  if (!dataHome) {
    ShowOkMessage(desktop,
                  "The .mxb extension could not be associated: neither XDG_DATA_HOME nor HOME "
                  "names a folder.",
                  MessageIcon::Critical);
    return;
  }
  const std::string error = WriteAssociationFiles(*dataHome, desktop.ProgramFolder());
  if (!error.empty()) {
    ShowOkMessage(desktop, "The .mxb extension could not be associated.\r" + error,
                  MessageIcon::Critical);
    // The tools run only when both files are in place, since xdg-mime is given the name of the
    // entry just written.
    return;
  }
  // The desktop reads its caches, not the files: where the tools are installed they
  // rebuild them and make the program the default for the type.
  desktop.RunToolIfPresent("update-mime-database", {JoinPath(*dataHome, "mime")});
  desktop.RunToolIfPresent("update-desktop-database", {JoinPath(*dataHome, "applications")});
  desktop.RunToolIfPresent("xdg-mime", {"default", std::string(kDesktopEntryName),
                                        std::string(kProjectMimeType)});
}

void mnuAssociate_Click(Core& core) { AssociateExtension(core); }

}  // namespace mxb
