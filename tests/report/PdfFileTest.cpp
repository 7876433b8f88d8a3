/*
 * Writes documents as PDF files and reads them back with pdfinfo and pdftotext, so a separate
 * program judges the bytes. Each test has its own temporary directory, where Write puts the file
 * and returns the path for the two tools. Both must be installed, or the page count comes back as
 * -1 and the text searches find nothing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "report/PdfFile.h"

namespace mxb {
namespace {

// What a PDF reader makes of the bytes: poppler's tools read them back.
std::string Output(const std::string& command) {
  std::string out;
  // The deleter closes the pipe on each way out, which also waits for the command to end; it is
  // not called when popen gave null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  return out;
}

// The page count pdfinfo reads, or -1.
int Pages(const std::string& path) {
  const std::string info = Output("pdfinfo '" + path + "' 2>&1");
  const std::size_t at = info.find("Pages:");
  // "Pages:" has six characters, and atoi skips the blanks between it and the number.
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

struct PdfFileTest : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so this must be an array of its own and not
    // a pointer to a literal.
    char name[] = "/tmp/mxb-pdf-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Write(const PrintDocument& d) {
    const std::string path = (dir / "listing.pdf").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a tool opens it.
    std::ofstream(path, std::ios::binary) << PdfOfDocument(d);
    return path;
  }
};

TEST_F(PdfFileTest, PagesHoldTheLinesInOrderWithTheirCharacters) {
  PrintDocument d;
  // Parentheses and the backslash have a meaning of their own inside PDF strings, so they show
  // whether the text is escaped.
  for (int i = 1; i <= 130; ++i) d.lines.Add("A( " + std::to_string(i) + " , 1 )=-0.5 (x) \\");
  d.lines.Add("\xE2\x80\x94\xE2\x80\x94 ruler");  // two em dashes
  const std::string path = Write(d);
  // 60 lines to a page: 131 lines on three pages.
  EXPECT_EQ(Pages(path), 3);
  const std::string text = Output("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("A( 1 , 1 )=-0.5 (x) \\"), std::string::npos);
  EXPECT_NE(text.find("A( 130 , 1 )=-0.5 (x) \\"), std::string::npos);
  EXPECT_NE(text.find("\xE2\x80\x94\xE2\x80\x94 ruler"), std::string::npos);
  EXPECT_LT(text.find("A( 60 , 1 )"), text.find("A( 61 , 1 )"));
}

TEST_F(PdfFileTest, AnEmptyDocumentIsOneEmptyPage) {
  const std::string path = Write(PrintDocument{});
  EXPECT_EQ(Pages(path), 1);
}

}  // namespace
}  // namespace mxb
