#include "core/MainWindowEvents.h"

#include "core/Ids.h"

namespace mxb {

void cmdShow_Click(Core& core, int f) {
  if (f < 0 || f >= kFrameCount) return;
  core.grids.Show(FrameAt(f));
}

void SelectOption(ControlSet& controls, std::string_view name, int index) {
  for (int i = 0; controls.Has(Indexed(name, i)); ++i) {
    controls[Indexed(name, i)].checked = i == index;
  }
}

int SelectedOption(const ControlSet& controls, std::string_view name) {
  for (int i = 0; controls.Has(Indexed(name, i)); ++i) {
    if (controls[Indexed(name, i)].checked) return i;
  }
  return -1;
}

// The handlers below belong to features that are not available yet: matrix and
// LU-factor files (and systems from files) and projects. The buttons are wired to
// them already and do nothing until those features arrive.

void cmdRetrieveA_Click(Core&) {}
void cmdRetrieveB_Click(Core&) {}
void cmdSave_Click(Core&, int) {}
void cmdSaveLU_Click(Core&) {}
void cmdRetrieveLU_Click(Core&) {}

void cmdRetrieveSystem_Click(Core&) {}

void mnuOpen_Click(Core&) {}
void mnuSave_Click(Core&) {}
void mnuSaveAs_Click(Core&) {}

// Dropped files are accepted; opening the first as a project comes with projects.
void FilesDropped(Core&, const std::vector<std::string>&) {}

}  // namespace mxb
