/*
 * Opens a frame's grid window and keeps option groups exclusive; an out-of-range frame index is
 * ignored.
 */
#include "core/mainwindow/MainWindowEvents.h"

#include "core/Ids.h"

namespace mxb {

void cmdShow_Click(Core& core, int f) {
  if (f < 0 || f >= kFrameCount) return;
  core.grids.Show(FrameAt(f));
}

void SelectOption(ControlSet& controls, ControlArray group, int index) {
  // Stops at the first undeclared member, so a group's options must be numbered from 0 without
  // gaps.
  for (int i = 0; i < group.extent && controls.Has(group(i)); ++i) {
    controls[group(i)].checked = i == index;
  }
}

int SelectedOption(const ControlSet& controls, ControlArray group) {
  for (int i = 0; i < group.extent && controls.Has(group(i)); ++i) {
    if (controls[group(i)].checked) return i;
  }
  return -1;
}

}  // namespace mxb
