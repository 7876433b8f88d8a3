#include "core/Association.h"


namespace mxb {

namespace {

// Well-formed UTF-8: lead bytes with the right number of continuation bytes, no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The number of continuation bytes, the smallest code point that needs them, and
    // the bits the lead byte carries.
    std::size_t extra = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      min = 0x80;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      min = 0x800;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      min = 0x10000;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> UserDataHome(std::string_view xdgDataHome, std::string_view home) {
  // Relative values of XDG_DATA_HOME are to be ignored, as the base-directory rules say.
  if (!xdgDataHome.empty() && xdgDataHome.front() == '/') return std::string(xdgDataHome);
  if (!home.empty() && home.front() == '/') return JoinPath(JoinPath(home, ".local"), "share");
  return std::nullopt;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path.back() != '/') path += '/';
  std::string_view rest = name;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  path += rest;
  return path;
}

bool FitsDesktopEntry(std::string_view path) {
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F) return false;
  }
  return IsUtf8(path);
}

std::string EscapeStringValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  // The string escapes come on top of the quoting: a reader undoes them first.
  return EscapeStringValue(quoted);
}

std::string MimePackageText() {
  std::string text;
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  text += "  <mime-type type=\"" + std::string(kProjectMimeType) + "\">\n";
  text += "    <comment>My Application</comment>\n";
  text += "    <glob pattern=\"*.mxb\"/>\n";
  text += "  </mime-type>\n";
  text += "</mime-info>\n";
  return text;
}

std::string DesktopEntryText(std::string_view programPath, std::string_view iconPath) {
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.5\n";
  text += "Name=Matrivo\n";
  text += "Comment=My Application\n";
  // %f: the path of the one file opened, as the program's only argument.
  text += "Exec=" + QuoteExecArgument(programPath) + " %f\n";
  text += "Icon=" + EscapeStringValue(iconPath) + "\n";
  text += "MimeType=" + std::string(kProjectMimeType) + ";\n";
  text += "Terminal=false\n";
  text += "Categories=Education;Math;\n";
  return text;
}

std::string UnfitProgramFolder(std::string_view programFolder) {
  if (programFolder.empty() || programFolder.front() != '/') {
    return "The program's folder is not known as an absolute path: " + std::string(programFolder);
  }
  if (!FitsDesktopEntry(programFolder)) {
    return "The program's folder has a name that a desktop entry cannot hold: " +
           std::string(programFolder);
  }
  return {};
}

}  // namespace mxb
