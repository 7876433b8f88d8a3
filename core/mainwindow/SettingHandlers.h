#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// The handlers that run when a setting of the main window changes: an option
// selected, a check box set, a text box's text changed. The window and the
// command-line program both reach them here, so a setting changed either way has the
// same effect. Settings whose state alone is read later (OptPivot, chkIntegers, most
// text boxes) have none: nullptr.
using SettingHandler = void (*)(Core&);
using OptionHandler = void (*)(Core&, int index);

// The click handler of the option array `group` ("OptCreate", "OptSystem"), given the
// index of the option selected.
OptionHandler OptionClickHandler(std::string_view group);
// The click handler of the check box `name` ("chkSymmetric").
SettingHandler CheckBoxClickHandler(std::string_view name);
// The change handler of the text box `name` ("txtEquations", "txtRowsCreated").
SettingHandler TextChangeHandler(std::string_view name);

}  // namespace mxb
