#include "core/mainwindow/MainWindowEvents.h"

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

}  // namespace mxb
