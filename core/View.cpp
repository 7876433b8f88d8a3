#include "core/View.h"

#include <stdexcept>

namespace mxb {

void ControlSet::Declare(std::string name, Control initial) {
  controls_.insert_or_assign(std::move(name), std::move(initial));
}

bool ControlSet::Has(std::string_view name) const { return controls_.find(name) != controls_.end(); }

Control& ControlSet::operator[](std::string_view name) {
  auto it = controls_.find(name);
  if (it == controls_.end()) throw std::out_of_range("undeclared control " + std::string(name));
  return it->second;
}

const Control& ControlSet::operator[](std::string_view name) const {
  auto it = controls_.find(name);
  if (it == controls_.end()) throw std::out_of_range("undeclared control " + std::string(name));
  return it->second;
}

}  // namespace mxb
