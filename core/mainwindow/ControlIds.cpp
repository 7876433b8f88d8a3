/*
 * Expands the control list into one table whose positions serve as ControlId entries, and uses it
 * to turn ids into names and array names into ids.
 */
#include "core/mainwindow/ControlIds.h"

#include <array>
#include <cstddef>
#include <ostream>

namespace mxb::ctl {

namespace {

constexpr std::array<ControlDesign, list::kEntryCount> kEntries{{
#define MXB_CONTROL_ONE(name, text, toolTip, enabled) {#name, 0, text, toolTip, enabled},
#define MXB_CONTROL_ARRAY(name, extent) {#name, extent, {}, {}, true},
    MXB_MAIN_WINDOW_CONTROLS(MXB_CONTROL_ONE, MXB_CONTROL_ARRAY)
#undef MXB_CONTROL_ONE
#undef MXB_CONTROL_ARRAY
}};

}  // namespace

std::string Name(ControlId id) {
  // An entry outside the table makes at() throw. Index 2 appends "(2)"; a negative index leaves
  // the bare name.
  std::string name(kEntries.at(id.entry).name);
  if (id.index >= 0) {
    name += '(';
    name += std::to_string(id.index);
    name += ')';
  }
  return name;
}

std::optional<ControlArray> ArrayNamed(std::string_view name) {
  for (std::size_t e = 0; e < kEntries.size(); ++e) {
    // Extent 0 marks a single control, so its name finds nothing here although the table holds it.
    if (kEntries[e].extent > 0 && kEntries[e].name == name) {
      return ControlArray{static_cast<std::uint16_t>(e),
                          static_cast<std::int16_t>(kEntries[e].extent)};
    }
  }
  return std::nullopt;
}

std::span<const ControlDesign> List() { return kEntries; }

}  // namespace mxb::ctl

namespace mxb {

std::ostream& operator<<(std::ostream& out, ControlId id) { return out << ctl::Name(id); }

}  // namespace mxb
