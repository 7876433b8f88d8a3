#pragma once

#include <iosfwd>
#include <string>

#include "batch/BatchOptions.h"

namespace mxb::batch {

// Exit statuses of mxb-batch.
inline constexpr int kDone = 0;
inline constexpr int kTaskRefused = 1;  // a task refused or faulted; the others ran
inline constexpr int kBadInput = 2;     // bad usage, or an input that could not be read

// The streams of a run: standard input for "-", the output, and the messages.
struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Runs mxb-batch with its parsed options: one workbench, or with --each one per
// project file. Returns the exit status (the worst of every workbench's).
int RunBatch(const Options& options, Streams streams);

// The whole program: parses the arguments (without the program's name) and runs.
int BatchMain(const std::vector<std::string>& args, Streams streams);

}  // namespace mxb::batch
