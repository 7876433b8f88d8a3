#pragma once

// A workbench over the scripted desktop with a temporary folder of its own, and the
// means to tell whether a failed action changed anything at all.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Core.h"
#include "support/FakeDesktop.h"

namespace mxb::test {

struct FileBench : ::testing::Test {
  FakeDesktop desktop;
  Core core{desktop};
  std::string dir;

  void SetUp() override {
    char name[] = "/tmp/mxb-files-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  Control& c(ControlId id) { return core.main[id]; }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The next file dialog answers with this name ("" cancels it).
  void Answer(const std::string& name) { desktop.fileNames.push_back(name); }
};

// Matrices equal to the last bit, so that 0 and -0 differ.
inline bool SameBits(const Matrix& a, const Matrix& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  const std::size_t n = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.cols());
  return n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(double)) == 0;
}

inline void Describe(std::ostringstream& s, const Matrix& m) {
  s << m.rows() << 'x' << m.cols() << ':';
  const std::size_t n = static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols());
  for (std::size_t i = 0; i < n; ++i) s << std::bit_cast<std::uint64_t>(m.data()[i]) << ',';
  s << '\n';
}

// Everything a person or a later action could see of the workbench, as one text:
// every control, every slot's numbers to the bit, the flags and scalars, the saved
// factors, the eigen results, CurrentPath and every grid window with its cells.
inline std::string Snapshot(const Core& core) {
  std::ostringstream s;
  for (const auto& [name, c] : core.main.all()) {
    s << name << '|' << c.text << '|' << c.toolTip << '|' << c.enabled << c.visible << c.checked
      << '\n';
  }
  const Workbench& wb = core.wb;
  for (const ResultSlot& slot : wb.matrices) {
    Describe(s, slot.data);
    s << slot.wide << '\n';
  }
  for (bool p : wb.present) s << p;
  s << '\n'
    << wb.determinant.value << wb.determinant.exists << wb.trace.value << wb.trace.exists
    << wb.definiteness.text << wb.definiteness.exists << wb.symmetry.text << wb.symmetry.exists
    << wb.symmetric << '\n';
  Describe(s, wb.savedL);
  Describe(s, wb.savedU);
  Describe(s, wb.savedMap);
  s << wb.savedLU << wb.systemMode << wb.workRows << ',' << wb.workCols << '\n';
  const EigenResult& e = wb.eigen;
  s << e.order << ',' << e.foundCount << ',' << e.convergedCount << '\n';
  Describe(s, e.eigenvalues);
  Describe(s, e.positions);
  Describe(s, e.eigenvectors);
  Describe(s, e.statuses);
  s << wb.eigenParameters.errorBound << ',' << wb.eigenParameters.cycleLimit << '\n';
  s << wb.CurrentPath << '\n';
  for (int i = 0; i < kFrameCount; ++i) {
    const GridWindow* w = core.grids.Find(FrameAt(i));
    if (w == nullptr) {
      s << "no window " << i << '\n';
      continue;
    }
    s << "window " << i << ' ' << w->window.visible << ' ' << w->grid.rows() << 'x'
      << w->grid.cols() << '\n';
    for (std::int32_t r = 0; r < w->grid.rows(); ++r) {
      for (std::int32_t col = 0; col < w->grid.cols(); ++col) s << w->grid.CellText(r, col) << '|';
    }
    s << '\n';
  }
  return s.str();
}

}  // namespace mxb::test
