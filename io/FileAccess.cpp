#include "io/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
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

std::string KindOfNonRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISREG(mode)) return {};
  return "it is not a regular file";
}

// Closes a descriptor once, however the scope is left.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads a regular file's descriptor through a buffer of its own: files of a few
// hundred megabytes are legitimate, and a large buffer keeps reading them quick. The
// reads name their place in the file (pread), so that the item reader's threads can
// read ahead at once.
class DescriptorReader : public std::streambuf, public ReadAhead {
 public:
  explicit DescriptorReader(int fd) : fd_(fd), buffer_(1 << 16) {}
  int error() const { return error_.load(std::memory_order_relaxed); }

  std::size_t ReadAheadAt(std::size_t ahead, char* out, std::size_t count) override {
    const auto held = static_cast<std::size_t>(egptr() - gptr());
    std::size_t done = 0;
    if (ahead < held) {
      done = std::min(count, held - ahead);
      std::copy(gptr() + ahead, gptr() + ahead + done, out);
    }
    return done + ReadAt(offset_ + (ahead + done - held), out + done, count - done);
  }

  void SkipAhead(std::size_t count) override {
    const auto held = static_cast<std::size_t>(egptr() - gptr());
    if (count <= held) {
      gbump(static_cast<int>(count));
      return;
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    offset_ += count - held;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t n = ReadAt(offset_, buffer_.data(), buffer_.size());
    offset_ += n;
    if (n == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

  // A large read goes from the descriptor straight into the reader's memory, in
  // one call where the system allows: the numbers' reader takes its text in windows
  // of megabytes, which the buffer would only copy a second time.
  std::streamsize xsgetn(char* out, std::streamsize count) override {
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    std::copy(gptr(), gptr() + done, out);
    gbump(static_cast<int>(done));
    if (count - done < static_cast<std::streamsize>(buffer_.size())) {
      return done + std::streambuf::xsgetn(out + done, count - done);
    }
    const std::size_t n = ReadAt(offset_, out + done, static_cast<std::size_t>(count - done));
    offset_ += n;
    return done + static_cast<std::streamsize>(n);
  }

 private:
  // Up to count bytes from the file's byte `at` on; fewer only at its end or where
  // reading fails, whose first cause is kept.
  std::size_t ReadAt(std::size_t at, char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int none = 0;
        if (n < 0) error_.compare_exchange_strong(none, errno, std::memory_order_relaxed);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  int fd_;
  std::size_t offset_ = 0;  // the file's byte after the last one read into the buffer or handed out
  std::vector<char> buffer_;
  std::atomic<int> error_{0};
};

// Writes to a descriptor through a buffer; the first failure is kept and ends the
// writing.
class DescriptorWriter : public std::streambuf {
 public:
  DescriptorWriter(int fd, std::vector<char>& buffer) : fd_(fd), buffer_(buffer) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    if (error_ != 0) return false;
    const char* p = pbase();
    while (p < pptr()) {
      const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  int fd_;
  std::vector<char>& buffer_;
  int error_ = 0;
};

// The file a save to path writes: path itself, or the end of the chain of symbolic
// links that starts there (a link may lead to a file that is not there yet). Empty
// with error set when the chain cannot be followed.
std::string SaveTarget(const std::string& path, int& error) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (hops == 40) {
      error = ELOOP;
      return {};
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
    if (n < 0) {
      error = errno;
      return {};
    }
    const std::string next(link.data(), static_cast<std::size_t>(n));
    // A relative link is read from the folder the link stands in.
    target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
  }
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

bool IsLeftoverName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix) return false;
  for (char c : entry.substr(prefix.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes the temporary files of earlier saves of the target named name in folder
// that were interrupted. A save holds a lock on its temporary file while it runs, so
// a file whose lock can be taken belongs to no running save; only regular files of
// exactly the temporary name's form are touched, never keep itself.
void RemoveLeftovers(const std::string& folder, const std::string& name, const std::string& keep) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TemporaryPrefix(name);
  std::vector<std::string> leftovers;
  while (const dirent* e = ::readdir(dir)) {
    if (IsLeftoverName(e->d_name, prefix) && folder + "/" + e->d_name != keep) {
      leftovers.emplace_back(e->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& entry : leftovers) {
    const std::string file = folder + "/" + entry;
    struct stat before {};
    if (::lstat(file.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) continue;
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
    // Still the same file under that name: removed while the lock is held.
    if (::lstat(file.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
      continue;
    }
    ::unlink(file.c_str());
  }
}

}  // namespace

std::string TemporaryPrefix(std::string_view name) {
  std::string prefix = ".";
  prefix += name;
  prefix += ".mxb-save-";
  return prefix;
}

std::string NotARegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return KindOfNonRegular(st.st_mode);
}

int OpenRegularFile(const std::string& path, std::string& why) {
  // The kind of file is looked at before it is opened, since opening a device may do
  // something; and opened without waiting, then looked at again, since a pipe may
  // have taken the file's place in between. A pipe opened so never blocks.
  why = NotARegularFile(path);
  if (!why.empty()) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = Cause(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = Cause(errno);
  } else {
    why = KindOfNonRegular(st.st_mode);
  }
  if (!why.empty()) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadFileWith(Core& core, const std::string& path, std::string_view kind,
                  const std::function<void(std::istream&)>& read) {
  std::string why;
  const Descriptor fd(OpenRegularFile(path, why));
  if (fd.fd < 0) {
    Refuse(core, "The file " + Named(path) + " could not be opened: " + why + ".");
    return false;
  }

  // The read buffer is made inside the try: memory too short for it is refused as
  // any other allocation while reading is.
  std::optional<DescriptorReader> buffer;
  try {
    buffer.emplace(fd.fd);
    std::istream in(&*buffer);
    read(in);
  } catch (const FileFormatError& e) {
    if (buffer && buffer->error() != 0) {
      Refuse(core, "The file " + Named(path) + " could not be read to its end: " +
                       Cause(buffer->error()) + ". Nothing has been changed.");
      return false;
    }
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
  if (buffer->error() != 0) {
    Refuse(core, "The file " + Named(path) + " could not be read to its end: " +
                     Cause(buffer->error()) + ". Nothing has been changed.");
    return false;
  }
  return true;
}

namespace {

// Why a save failed, and whether the target has been replaced all the same (only its
// folder could not be synced).
struct SaveFailure {
  std::string cause;
  bool replaced = false;
};

SaveFailure Save(const std::string& path, const std::function<void(std::ostream&)>& write) {
  int error = 0;
  const std::string target = SaveTarget(path, error);
  if (target.empty()) return {Cause(error)};
  // A folder, a pipe or a device is not replaced by a file (and a pipe is never
  // opened).
  const std::string notRegular = NotARegularFile(target);
  if (!notRegular.empty()) return {notRegular};

  // Everything the write needs is allocated before the temporary file exists, so
  // that running out of memory leaves no file behind.
  std::vector<char> buffer(1 << 16);
  const std::string folder = FolderOf(target);
  const std::string name = FileNameOf(target);
  std::string temporary = folder + "/" + TemporaryPrefix(name) + "XXXXXX";
  const mode_t permissions = PermissionsFor(target);
  const Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.fd < 0) return {Cause(errno)};
  // Held until the descriptor closes: a later save leaves a file that is being written.
  ::flock(fd.fd, LOCK_EX | LOCK_NB);

  {
    DescriptorWriter writer(fd.fd, buffer);
    std::ostream out(&writer);
    try {
      write(out);
      out.flush();
      if (!out) error = writer.error() != 0 ? writer.error() : EIO;
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  }
  if (error == 0 && ::fsync(fd.fd) != 0) error = errno;
  if (error == 0 && ::fchmod(fd.fd, permissions) != 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {Cause(error)};
  }
  // The new name is on the disk only once the folder is.
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno != EINVAL && errno != EROFS) {
    return {"its folder could not be synced to the disk (" + Cause(errno) + ")", true};
  }
  RemoveLeftovers(folder, name, temporary);
  return {};
}

}  // namespace

std::string WriteFileDurably(const std::string& path,
                             const std::function<void(std::ostream&)>& write) {
  return Save(path, write).cause;
}

bool WriteFileSafely(Core& core, const std::string& path,
                     const std::function<void(std::ostream&)>& write) {
  const SaveFailure failure = Save(path, write);
  if (failure.cause.empty()) return true;
  Refuse(core, "The file " + Named(path) + " could not be saved: " + failure.cause +
                   (failure.replaced ? ". The new content is in the file, but a power cut could "
                                       "still lose it."
                                     : ". Any file of that name is as it was."));
  return false;
}

}  // namespace mxb
