#include "io/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <vector>

#include "core/NumberText.h"
#include "io/MatrixFormat.h"

namespace mxb {

namespace {

std::string Named(const std::string& path) { return "\"" + path + "\""; }

void Refuse(Core& core, const std::string& text) {
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

std::string Cause(int error) { return std::strerror(error); }

// The folder of path and its file name; the temporary file goes beside the target so
// that the final rename never crosses a file system.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: those the existing target has, or the usual ones
// under the process's umask.
mode_t PermissionsFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReadFileWith(Core& core, const std::string& path, std::string_view kind,
                  const std::function<void(std::istream&)>& read) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Refuse(core, "The file " + Named(path) + " could not be opened: it is a folder.");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Refuse(core, "The file " + Named(path) + " could not be opened: " + Cause(errno) + ".");
    return false;
  }
  // Files of a few hundred megabytes are legitimate; a large buffer keeps reading them
  // quick.
  std::vector<char> buffer(1 << 16);
  in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  try {
    read(in);
  } catch (const FileFormatError& e) {
    if (e.uFactorNotSquare()) {
      ShowOkMessage(core.desktop, kUFactorNotSquare, MessageIcon::None);
      return false;
    }
    std::string text = "The file " + Named(path) + " cannot be read as " + std::string(kind) + ": ";
    if (e.line() > 0) text += "on line " + IntegerText(e.line()) + ", ";
    text += e.what();
    text += ". Nothing has been changed.";
    Refuse(core, text);
    return false;
  } catch (const std::bad_alloc&) {
    Refuse(core, "The file " + Named(path) +
                     " holds more than the memory available can take. Nothing has been changed.");
    return false;
  } catch (const std::exception& e) {
    Refuse(core, "The file " + Named(path) + " could not be read: " + e.what() +
                     ". Nothing has been changed.");
    return false;
  }
  if (in.bad()) {
    Refuse(core, "The file " + Named(path) + " could not be read to its end: " + Cause(errno) +
                     ". Nothing has been changed.");
    return false;
  }
  return true;
}

bool WriteFileSafely(Core& core, const std::string& path,
                     const std::function<void(std::ostream&)>& write) {
  // Everything the write needs is allocated before the temporary file exists, so
  // that running out of memory leaves no file behind.
  std::vector<char> buffer(1 << 16);
  const std::string folder = FolderOf(path);
  std::string name = folder + "/." + FileNameOf(path) + ".XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    Refuse(core, "The file " + Named(path) + " could not be saved: " + Cause(errno) + ".");
    return false;
  }
  name = temp.data();
  auto fail = [&](int error) {
    ::unlink(name.c_str());
    Refuse(core, "The file " + Named(path) + " could not be saved: " + Cause(error) +
                     ". Any file of that name is as it was.");
    return false;
  };

  int error = 0;
  {
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(name, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = errno;
    } else {
      try {
        write(out);
        out.flush();
        if (!out) error = errno != 0 ? errno : EIO;
      } catch (const std::bad_alloc&) {
        error = ENOMEM;
      }
      out.close();
      if (error == 0 && out.fail()) error = errno != 0 ? errno : EIO;
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && ::fchmod(fd, PermissionsFor(path)) != 0) error = errno;
  ::close(fd);
  if (error != 0) return fail(error);
  if (::rename(name.c_str(), path.c_str()) != 0) return fail(errno);
  return true;
}

}  // namespace mxb
