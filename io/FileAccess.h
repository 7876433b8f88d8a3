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
// that does not fit). kind names the file in a message ("a project file"). Only a
// regular file is read: a folder, a named pipe, a device or a socket is refused at
// once, without waiting for anything. On any failure a message box names the file
// and what is wrong, and nullopt is returned.
template <class T>
std::optional<T> ReadFileAs(Core& core, const std::string& path, std::string_view kind,
                            const std::function<T(std::istream&)>& parse);

// Writes the file at path: write fills a temporary file in the target's folder,
// which replaces the target only once it is complete and synced to the disk, and the
// folder is synced after the rename. A path that is a symbolic link writes the file
// the link leads to, and the link stays. The file keeps the permissions the target
// had. Temporary files are named ".<name>.mxb-save-XXXXXX"; one left behind by an
// interrupted save of the same target is removed by the next save. On failure a
// message box names the file and the cause, the temporary file is gone and any file
// that was at path is untouched; false is returned.
bool WriteFileSafely(Core& core, const std::string& path,
                     const std::function<void(std::ostream&)>& write);

// The same write without a message: empty on success, otherwise the cause ("No space
// left on device").
std::string WriteFileDurably(const std::string& path,
                             const std::function<void(std::ostream&)>& write);

// The name a save's temporary file starts with, for the target named name (no
// folder): ".name.mxb-save-"; six letters or digits follow.
std::string TemporaryPrefix(std::string_view name);

// Why path cannot be opened as a file of the program's: "it is a folder", "it is a
// named pipe (FIFO)" and the like, or empty when it is a regular file or is not
// there at all (opening then says why).
std::string NotARegularFile(const std::string& path);

// Opens path for reading when it is a regular file, without ever waiting on a pipe or
// a device: the descriptor (to be closed by the caller), or -1 with why set to the
// reason ("it is a named pipe (FIFO), not a regular file", "No such file or
// directory").
int OpenRegularFile(const std::string& path, std::string& why);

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
