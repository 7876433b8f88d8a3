// libFuzzer target: the project file reader.

#include "FuzzReaders.h"
#include "io/ProjectFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No byte is set aside as a selector: the whole input, empty or not, is the project text.
  return mxb::fuzz::CheckReader(
      data, size, [](std::istream& in) { return mxb::ReadProject(in); },
      [](std::ostream& out, const mxb::Project& p) { mxb::WriteProject(out, p); });
}
