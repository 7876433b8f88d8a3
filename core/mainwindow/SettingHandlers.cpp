/*
 * Maps control names to the functions that react to a change. The comparison is exact and
 * case-sensitive, and callers must test the result for nullptr before calling it, since most
 * settings have no handler.
 */
#include "core/mainwindow/SettingHandlers.h"

#include "core/systems/SystemPanel.h"
#include "core/tasks/CreatedMatrix.h"

namespace mxb {

OptionHandler OptionClickHandler(std::string_view group) {
  if (group == "OptCreate") return &OptCreate_Click;
  if (group == "OptSystem") return &OptSystem_Click;
  return nullptr;
}

SettingHandler CheckBoxClickHandler(std::string_view name) {
  if (name == "chkSymmetric") return &chkSymmetric_Click;
  return nullptr;
}

SettingHandler TextChangeHandler(std::string_view name) {
  if (name == "txtEquations") return &txtEquations_Change;
  if (name == "txtRowsCreated") return &txtRowsCreated_Change;
  return nullptr;
}

}  // namespace mxb
