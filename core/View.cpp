/*
 * Keeps the main window's controls in a map keyed by name; identifiers are turned into names
 * first, so both ways of access end in ByName.
 */
#include "core/View.h"

#include <stdexcept>
#include <utility>

namespace mxb {

void ControlSet::Declare(ControlId id, Control initial) {
  controls_.insert_or_assign(ctl::Name(id), std::move(initial));
}

bool ControlSet::Has(ControlId id) const { return HasName(ctl::Name(id)); }

bool ControlSet::HasName(std::string_view name) const {
  return controls_.find(name) != controls_.end();
}

Control& ControlSet::operator[](ControlId id) { return ByName(ctl::Name(id)); }

const Control& ControlSet::operator[](ControlId id) const { return ByName(ctl::Name(id)); }

Control& ControlSet::ByName(std::string_view name) {
  // The const overload does the lookup and the throw; casting const away is sound because this
  // object is not const.
  return const_cast<Control&>(std::as_const(*this).ByName(name));
}

const Control& ControlSet::ByName(std::string_view name) const {
  auto it = controls_.find(name);
  if (it == controls_.end()) throw std::out_of_range("undeclared control " + std::string(name));
  return it->second;
}

}  // namespace mxb
