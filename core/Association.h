#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mxb {

// The association of project files (*.mxb) with the program, written the way Linux
// desktops keep it: a shared-mime-info package that gives the extension its type, and
// a desktop entry that opens files of that type with the program. Both live in the
// user's data folder ($XDG_DATA_HOME, by default ~/.local/share). Here are their
// names and texts; io/AssociationFiles writes them.

// The type of project files; the package file and the desktop entry are named after
// the type name Matrivo.
inline constexpr std::string_view kProjectMimeType = "application/x-matrivo";
inline constexpr std::string_view kMimePackageName = "Matrivo.xml";
inline constexpr std::string_view kDesktopEntryName = "Matrivo.desktop";
// The executable and the icon beside it.
inline constexpr std::string_view kExecutableName = "mxb";
inline constexpr std::string_view kIconFileName = "pi_data.ico";

// The user's data folder from the values of XDG_DATA_HOME and HOME: XDG_DATA_HOME when
// it is an absolute path, else HOME/.local/share; nothing when neither gives a folder.
std::optional<std::string> UserDataHome(std::string_view xdgDataHome, std::string_view home);

// A file name in a folder, with exactly one slash between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether a path can stand in a desktop entry at all: entries are UTF-8 text without
// control characters other than tab, line feed and carriage return (which have escapes).
bool FitsDesktopEntry(std::string_view path);

// The path as one quoted argument of a desktop entry's Exec key: inside the double
// quotes a backslash goes before ", `, $ and \, a percent sign is doubled (it would
// start a field code), and then the whole is escaped as a string value (\\, \n, \t, \r).
// The path can therefore neither split into other arguments nor expand anything.
std::string QuoteExecArgument(std::string_view path);
// A string value of a desktop entry (\\, \n, \t, \r).
std::string EscapeStringValue(std::string_view value);

// The shared-mime-info package for *.mxb.
std::string MimePackageText();
// The desktop entry that starts programPath with the file's path as its only argument.
std::string DesktopEntryText(std::string_view programPath, std::string_view iconPath);

// Why no desktop entry can name the program in programFolder (not an absolute path,
// or a name an entry cannot hold); empty when one can.
std::string UnfitProgramFolder(std::string_view programFolder);

}  // namespace mxb
