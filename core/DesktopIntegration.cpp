#include "core/DesktopIntegration.h"

#include "core/Association.h"
#include "core/desktop/Desktop.h"

namespace mxb {

std::vector<std::string> AboutLines() { return {"", "", "", "Matrivo 2"}; }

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
    return;
  }
  // The desktop reads its caches, not the files: where the tools are installed they
  // rebuild them and make the program the default for the type.
  desktop.RunToolIfPresent("update-mime-database", {JoinPath(*dataHome, "mime")});
  desktop.RunToolIfPresent("update-desktop-database", {JoinPath(*dataHome, "applications")});
  desktop.RunToolIfPresent("xdg-mime", {"default", std::string(kDesktopEntryName),
                                        std::string(kProjectMimeType)});
}

void ShowHelp(Core& core) {
  // The help file is looked up afresh each time, beside the executable.
  core.desktop.ShowHelpContents(JoinPath(core.desktop.ProgramFolder(), kHelpFileName));
}

void ShowAbout(Core& core) { core.desktop.ShowAboutWindow(AboutLines()); }

void mnuAssociate_Click(Core& core) { AssociateExtension(core); }
void mnuHelp_Click(Core& core) { ShowHelp(core); }
void mnuAbout_Click(Core& core) { ShowAbout(core); }

}  // namespace mxb
