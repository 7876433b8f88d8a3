// libFuzzer target: the LU-factor file reader.

#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mxb;
  // WriteLUSection's output alone is fed back to ReadLUFile as a whole file, then written again
  // for the comparison.
  return fuzz::CheckReader(
      data, size, [](std::istream& in) { return ReadLUFile(in); },
      [](std::ostream& out, const LUFactors& lu) {
        LineWriter w(out);
        WriteLUSection(w, lu);
      });
}
