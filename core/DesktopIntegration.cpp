#include "core/DesktopIntegration.h"

#include "core/Association.h"
#include "core/desktop/Desktop.h"

namespace mxb {

std::vector<std::string> AboutLines() { return {"", "", "", "Matrivo 2"}; }

void ShowHelp(Core& core) {
  // The help file is looked up afresh each time, beside the executable.
  core.desktop.ShowHelpContents(JoinPath(core.desktop.ProgramFolder(), kHelpFileName));
}

void ShowAbout(Core& core) { core.desktop.ShowAboutWindow(AboutLines()); }

void mnuHelp_Click(Core& core) { ShowHelp(core); }
void mnuAbout_Click(Core& core) { ShowAbout(core); }

}  // namespace mxb
