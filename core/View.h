#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/mainwindow/ControlIds.h"

namespace mxb {

// What the screen shows of one control: a button, label, text box, option button,
// check box, frame or menu item. Core owns it; the widgets follow it.
struct Control {
  std::string text;  // caption, label text or text-box contents
  std::string toolTip;
  bool enabled = true;
  bool visible = true;
  bool checked = false;  // option buttons and check boxes
};

// The controls of the main window. Handlers reach them by their identifiers
// (core.main[ctl::txtRowsA], core.main[ctl::cmdTask(5)]), so a misspelt control does
// not compile; the screen, which binds its widgets by the names ("cmdTask(5)"), uses
// ByName. Only declared controls exist: asking for another is a programming error and
// throws, so a wrong index cannot silently create a control nobody shows.
class ControlSet {
 public:
  void Declare(ControlId id, Control initial);
  bool Has(ControlId id) const;
  bool HasName(std::string_view name) const;

  Control& operator[](ControlId id);
  const Control& operator[](ControlId id) const;

  // The control the screen knows by that name, for the wiring driven by the names.
  Control& ByName(std::string_view name);
  const Control& ByName(std::string_view name) const;

  const std::map<std::string, Control, std::less<>>& all() const { return controls_; }

 private:
  std::map<std::string, Control, std::less<>> controls_;
};

// A top-level window as core sees it. Every Show bumps showCount: the window side
// then restores it if minimised, shows it and brings it to the front.
struct WindowState {
  bool visible = false;
  std::uint64_t showCount = 0;

  void Show() {
    visible = true;
    ++showCount;
  }
  void Hide() { visible = false; }
};

}  // namespace mxb
