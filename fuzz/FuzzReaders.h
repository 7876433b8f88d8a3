#pragma once

// What every reader's fuzz target checks: whatever the bytes, reading either refuses
// them with FileFormatError or gives a structure that writes out and reads back to
// the very same text, so that nothing the readers accept can change on its way
// through the program.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/MatrixFormat.h"

namespace mxb::fuzz {

template <class Read, class Write>
int CheckReader(const std::uint8_t* data, std::size_t size, Read read, Write write) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const auto value = read(in);
    std::ostringstream once;
    write(once, value);
    std::istringstream again(once.str());
    const auto back = read(again);
    std::ostringstream twice;
    write(twice, back);
    if (once.str() != twice.str()) std::abort();
  } catch (const FileFormatError&) {
    // Refused with a message: what a bad file should get.
  }
  return 0;
}

}  // namespace mxb::fuzz
