#pragma once

namespace mxb {

// Main of the program: starts the application, shows the main window and runs the
// event loop until the main window closes. Returns the exit code.
int Main(int argc, char* argv[]);

}  // namespace mxb
