// Every multiply of the numeric routines is rounded before its add. The compiler is
// told so (-ffp-contract=off, no fma target), and this check reads the machine code
// itself: a single fused multiply-add anywhere in the numeric library fails it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Disassemble(const std::string& archive) {
  const std::string command = "objdump -d --no-show-raw-insn '" + archive + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return text;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) text.append(chunk, got);
  return text;
}

TEST(NumericLibrary, HasNoFusedMultiplyAdd) {
  const std::string text = Disassemble(MXB_NUMERIC_ARCHIVE);
  // The disassembly really is of the kernels: their packed multiplies are there.
  ASSERT_NE(text.find("vmulpd"), std::string::npos) << text.substr(0, 2000);
  ASSERT_NE(text.find("mulpd"), std::string::npos);
  // FMA3 (vfmadd132pd, vfnmsub231sd, vfmaddsub...) and FMA4 (vfmaddpd) alike.
  for (const char* fused : {"vfmadd", "vfmsub", "vfnmadd", "vfnmsub"}) {
    const std::size_t at = text.find(fused);
    EXPECT_EQ(at, std::string::npos)
        << fused << " found:\n"
        << text.substr(at == std::string::npos ? 0 : (at > 600 ? at - 600 : 0), 800);
  }
}

}  // namespace
