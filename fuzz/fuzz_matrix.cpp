// libFuzzer target: the single-matrix and system file readers (the first byte
// chooses which one reads the rest).

#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mxb;
  if (size > 0 && (data[0] & 1) != 0) {
    return fuzz::CheckReader(
        data + 1, size - 1, [](std::istream& in) { return ReadSystemFile(in); },
        [](std::ostream& out, const SystemSection& s) {
          LineWriter w(out);
          WriteSystemSection(w, s);
        });
  }
  return fuzz::CheckReader(
      data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0,
      [](std::istream& in) { return ReadMatrixFile(in); },
      [](std::ostream& out, const MatrixBlock& b) {
        LineWriter w(out);
        WriteMatrixBlock(w, b.values, b.list);
      });
}
