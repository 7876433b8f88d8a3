#pragma once

#include <string>
#include <vector>

namespace mxb {

// The arrangement of frmMXB as designed: every control with its kind, its frame and
// its place in twips (1/1440 inch) relative to that frame. The window scales it.
enum class ControlKind { Frame, Button, Label, ValueLabel, TextBox, Option, Check };

// How a button is coloured: task buttons and "Show Results" stand out from the rest.
enum class ButtonLook { Plain, Task, ShowResults };

struct PlacedControl {
  std::string name;  // the system's name, "cmdTask(5)", "txtRowsA"
  ControlKind kind = ControlKind::Label;
  std::string parent;  // the enclosing frame; empty for the window itself
  int x = 0, y = 0, width = 0, height = 0;
  std::string buddy;  // text boxes: the label that names them, if any
  ButtonLook look = ButtonLook::Plain;
  bool centred = false;  // labels: text centred between the boxes beside them
};

// Frames come before the controls they hold.
const std::vector<PlacedControl>& MainWindowArrangement();

// The client area that the arrangement fills, in twips.
inline constexpr int kMainClientWidth = 11955;
inline constexpr int kMainClientHeight = 7080;

}  // namespace mxb
