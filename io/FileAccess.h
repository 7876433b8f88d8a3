#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/Core.h"

namespace mxb {

// Opening, reading and writing the program's files, with the messages the person
// gets when that fails. A read either gives the whole, checked content of the file
// or nothing after a message; a write either replaces the file completely or leaves
// what was there.

// Reads the file at path through parse (which throws FileFormatError for content
// that does not fit). kind names the file in a message ("a project file"). On any
// failure a message box names the file and what is wrong, and nullopt is returned.
template <class T>
std::optional<T> ReadFileAs(Core& core, const std::string& path, std::string_view kind,
                            const std::function<T(std::istream&)>& parse);

// Writes the file at path: write fills a temporary file in the same folder, which
// replaces the target only once it is complete and flushed to the disk. On failure
// a message box names the file and the cause, the temporary file is gone and any
// file that was at path is untouched; false is returned.
bool WriteFileSafely(Core& core, const std::string& path,
                     const std::function<void(std::ostream&)>& write);

// The shared part of ReadFileAs: opens path and runs read over it; false after the
// message box.
bool ReadFileWith(Core& core, const std::string& path, std::string_view kind,
                  const std::function<void(std::istream&)>& read);

template <class T>
std::optional<T> ReadFileAs(Core& core, const std::string& path, std::string_view kind,
                            const std::function<T(std::istream&)>& parse) {
  std::optional<T> result;
  if (!ReadFileWith(core, path, kind, [&](std::istream& in) { result.emplace(parse(in)); })) {
    return std::nullopt;
  }
  return result;
}

}  // namespace mxb
