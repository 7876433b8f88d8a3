// libFuzzer target: the CSV and TSV reader of imported matrices.

#include "FuzzReaders.h"
#include "io/MatrixExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mxb;
  return fuzz::CheckReader(
      data, size, [](std::istream& in) { return ReadDelimitedMatrix(in).values; },
      [](std::ostream& out, const Matrix& m) { WriteCsv(out, m); });
}
