#pragma once

#include <string>
#include <string_view>

namespace mxb {

class QtDesktop;

// Main of the program: starts the application and runs the workbench. Returns the
// exit code.
int Main(int argc, char* argv[]);

// The run once the application object exists: the decimal-separator guard (No or
// Cancel end it before the main window loads), the main window's load, the event
// loop until the main window closes or SIGINT, SIGTERM or SIGHUP ends it, and the
// separator written back. The exit code is 0, or 128 + the signal's number.
// commandLine is the text after the program name.
int RunWorkbench(QtDesktop& desktop, std::string_view commandLine);

// The arguments after the program name, joined by blanks as one text.
std::string CommandLineText(int argc, char* argv[]);
// The project named by the command line: the whole text, without the enclosing
// double quotes when it begins with one.
std::string StartupProjectPath(std::string_view commandLine);

}  // namespace mxb
