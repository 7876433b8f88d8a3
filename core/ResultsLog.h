#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/View.h"

namespace mxb {

// The Results window (frmResults) and its list of lines.
struct ResultsLog {
  bool created = false;
  WindowState window;
  std::vector<std::string> lines;
};

}  // namespace mxb
