/*
 * Copies the lines out of the shared buffer, one string per line.
 */
#include "core/desktop/Printer.h"

namespace mxb {

std::vector<std::string> PrintLines::All() const {
  std::vector<std::string> lines;
  lines.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
  return lines;
}

}  // namespace mxb
