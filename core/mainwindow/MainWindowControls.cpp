#include "core/mainwindow/MainWindowControls.h"

#include <span>

#include "core/Dispatch.h"
#include "core/Ids.h"

namespace mxb {

namespace {

constexpr bool kEnabled = true;
constexpr bool kDisabled = false;

void Add(ControlSet& c, ControlId id, std::string_view text, std::string_view toolTip = {},
         bool enabled = kEnabled) {
  Control control;
  control.text = std::string(text);
  control.toolTip = std::string(toolTip);
  control.enabled = enabled;
  c.Declare(id, std::move(control));
}

void AddOption(ControlSet& c, ControlId id, std::string_view caption, std::string_view toolTip,
               bool selected) {
  Control control;
  control.text = std::string(caption);
  control.toolTip = std::string(toolTip);
  control.checked = selected;
  c.Declare(id, std::move(control));
}

// Frames 2 to 14, 16 and 17 appear once their slot is set up; A, B, the special
// matrix and the system are always there.
bool AlwaysVisible(FrameId f) {
  return f == FrameId::A || f == FrameId::B || f == FrameId::Created || f == FrameId::System;
}

// The frame buttons Show, Save and Print exist in every frame; "==>A" in every frame
// but A's and the system's, "==>B" in every frame but B's and the system's. Those of
// the always-visible frames wait for their matrix; the others are enabled, since
// their hidden frame keeps them out of reach until the slot exists.
void AddFrameButtons(ControlSet& c, FrameId f) {
  const int i = Index(f);
  const bool usable = !AlwaysVisible(f);
  Add(c, ctl::cmdShow(i), "Show", {}, usable);
  Add(c, ctl::cmdSave(i), "Save", {}, usable);
  Add(c, ctl::cmdPrint(i), "Print", {}, usable);
  if (f == FrameId::B) {
    Add(c, ctl::cmdIntoA(i), "==>A", "B into A", kDisabled);
  } else if (f != FrameId::A && f != FrameId::System) {
    Add(c, ctl::cmdIntoA(i), "==>A", "into A", usable);
  }
  if (f == FrameId::A) {
    Add(c, ctl::cmdIntoB(i), "==>B", "A into B", kDisabled);
  } else if (f != FrameId::B && f != FrameId::System) {
    Add(c, ctl::cmdIntoB(i), "==>B", "into B", usable);
  }
}

}  // namespace

void DeclareMainWindowControls(ControlSet& c) {
  const std::span<const ctl::ControlDesign> list = ctl::List();
  for (std::size_t e = 0; e < list.size(); ++e) {
    const ctl::ControlDesign& entry = list[e];
    if (entry.extent == 0) {
      Add(c, ControlId{static_cast<std::uint16_t>(e), -1}, entry.text, entry.toolTip,
          entry.enabled);
    }
  }

  for (int i = 0; i < kFrameCount; ++i) {
    const FrameId f = FrameAt(i);
    Control frame;
    frame.text = std::string(Info(f).frameCaption);
    frame.visible = AlwaysVisible(f);
    c.Declare(ctl::fraFrame(i), std::move(frame));
    AddFrameButtons(c, f);
    // Every frame but the system's counts rows and columns beside its grid.
    if (f != FrameId::System) {
      Add(c, ctl::lblRows(i), "Rows:");
      Add(c, ctl::lblCols(i), "Cols:");
    }
  }

  AddOption(c, ctl::OptCreate(0), "Of zeroes", "Create matrix of zeroes", true);
  AddOption(c, ctl::OptCreate(1), "Of ones", "Create matrix of ones", false);
  AddOption(c, ctl::OptCreate(2), "Identity", "Create identity matrix", false);
  AddOption(c, ctl::OptCreate(3), "Random", "Create matrix of random elements", false);
  AddOption(c, ctl::OptSystem(0), "One-shot solution", {}, true);
  AddOption(c, ctl::OptSystem(1), "Solve by LU factors", {}, false);
  AddOption(c, ctl::OptSystem(2), "Overdetermined/inconsistent", {}, false);
  AddOption(c, ctl::OptPivot(0), "Yes", {}, true);
  AddOption(c, ctl::OptPivot(1), "No", {}, false);

  for (const TaskInfo& t : Tasks()) Add(c, ctl::cmdTask(t.id), t.caption, t.toolTip);
}

}  // namespace mxb
