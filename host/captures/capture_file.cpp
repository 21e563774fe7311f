// SPDX-License-Identifier: MIT
#include "host/captures/capture_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "host/io/io.h"

namespace host {

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

namespace {

// While a capture is written, a file-size limit makes the write fail with
// EFBIG, reported like any other failed write, instead of ending the process.
class NoSizeSignal {
 public:
  NoSizeSignal() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~NoSizeSignal() { ::sigaction(SIGXFSZ, &saved_, nullptr); }
  NoSizeSignal(const NoSizeSignal&) = delete;
  NoSizeSignal& operator=(const NoSizeSignal&) = delete;

 private:
  struct sigaction saved_{};
};

// The signals that end a process and that a handler may catch, held back
// while a capture's file has a name that is not yet its own: they take effect
// once it has its name, or none.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU})
      sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &saved_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Whether two files' states are of one file.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A capture on its way to the disk. It is written to a file no one else can
// reach: an unnamed one in the target's folder (O_TMPFILE), or where the file
// system has none, a private temporary file (mode 0600) with the ending
// signals held for as long as it exists. Only once complete is it given its
// name, in one step that follows no link at the name: an unnamed file is
// linked straight to a name not yet taken, so nothing else ever has a name;
// one that replaces a file takes a private name beside it first and is
// renamed over it, so a full disk or a file-size limit leaves the old file as
// it was and no partial one. F12's are linked to the first free numbered
// name. A device, pipe or socket named as the target is written as it stands:
// there is nothing to replace.
//
// A target is resolved once, so that the check, the write and the
// replacement act on one file, whoever swaps the names meanwhile:
// - The system follows the links at the name once, to the file checked, which
//   is held open (O_PATH) for the whole write: its type, whether the user may
//   write it (asked of the open file, not of a name), and its device and inode.
// - The file is then acted on at one name in one folder: the target itself
//   when it is no link, else the name its links resolve to, which must hold
//   that same file or the write is refused. The folder is held open, and every
//   later step acts on that name in it without following a link there: the
//   new file's name, the private name beside it, the rename.
// - Just before the rename the name must still hold the file checked; another
//   that took it meanwhile (another run's capture of the same name) is checked
//   as the first was: a file the user may not write is refused and kept, and
//   anything but a plain file is refused.
// - A write in place opens that name without following a link and without
//   truncating, and truncates only once the open file is seen to be the one
//   checked. A device or pipe is opened as it was checked (a link the user
//   named followed, none swapped in at a name that held none) and written
//   only if it is the one checked.
// A file found swapped is refused with one line, and nothing is changed.
class CaptureFile {
 public:
  // `path`: the target, as messages name it.
  explicit CaptureFile(const std::string& path) : path_(path) {}
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  ~CaptureFile() { discard(); }

  // For the named target `path`.
  bool open(std::string& error) {
    struct stat named{};
    const bool named_link = ::lstat(path_.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
    exists_ = hold_checked(::open(path_.c_str(), O_PATH | O_CLOEXEC));
    std::string target = path_;
    if (!exists_) {
      // A dangling link makes the file it names, as the shell's `>` does; one
      // that goes round, or that the system would not follow, is refused.
      if (errno == ELOOP) return refuse(ELOOP, error);
      errno = 0;
      const std::string end = dangling_link_end(path_);
      const int reason = errno;
      if (!end.empty()) {
        target = end;
      } else if ((reason == ELOOP || reason == EACCES) && named_link) {
        return refuse(reason, error);
      }
    }
    if (exists_ && !S_ISREG(checked_.st_mode))
      return open_in_place(AT_FDCWD, path_, named_link ? 0 : O_NOFOLLOW, false, error);
    // A file the user may not write is not replaced, as the shell's `>` and
    // cp leave it.
    if (exists_ && !may_write()) return refuse(errno, error);
    if (exists_ && named_link) {
      // Through a symbolic link the file it names is replaced, and the link
      // kept. (The room for the resolved name comes from the heap: the stack
      // may be small.) A link the system follows to a file with no name to
      // resolve to (a descriptor's in /proc, say) has it written in place.
      char* resolved = ::realpath(path_.c_str(), nullptr);
      if (!resolved) return open_in_place(AT_FDCWD, path_, O_NONBLOCK, true, error);
      target = resolved;
      std::free(resolved);
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    base_ = slash == std::string::npos ? target : target.substr(slash + 1);
    dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) return refuse(errno, error);
    // A name too long for its folder cannot be written, whatever is done.
    const long name_max = ::fpathconf(dir_fd_, _PC_NAME_MAX);
    if (name_max > 0 && base_.size() > std::size_t(name_max)) return refuse(ENAMETOOLONG, error);
    if (exists_ && !at_name_is_checked()) return refuse_swapped(error);
    if (!open_temporary(base_, name_max)) {
      // A folder that takes no new files may still hold a file that may be
      // overwritten: that one is written in place, as before.
      if (errno == EACCES && exists_) return open_in_place(dir_fd_, base_, O_NOFOLLOW | O_NONBLOCK, true, error);
      return refuse(errno, error);
    }
    // The permissions a new file gets, or those of the file it replaces.
    if (exists_) ::fchmod(::fileno(file_), checked_.st_mode & 07777);
    return true;
  }

  // For a numbered name in `prefix`, a folder ending in '/' ("" for the
  // current one).
  bool open_in(const std::string& prefix, std::string& error) {
    prefix_ = prefix;
    dir_fd_ = ::open(prefix.empty() ? "." : prefix.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0 || !open_temporary("z100-capture", 255)) return refuse(errno, error);
    return true;
  }

  std::FILE* get() const { return file_; }

  // Flushes the file and puts it in place of the named target. False with a
  // message.
  bool commit(std::string& error) {
    if (!flush(error)) return false;
    if (temp_fd_ >= 0 && !exists_) {
      // A name not yet taken: the unnamed file takes it in one step, and
      // nothing else ever has a name. What took it meanwhile is checked and
      // replaced, as below.
      if (::linkat(AT_FDCWD, self_name().c_str(), dir_fd_, base_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return close(error);
      if (errno != EEXIST) return refuse(errno, error);
    }
    if ((temp_fd_ >= 0 || !temp_.empty()) && !replace(error)) return false;
    return close(error);
  }

  // Flushes the file and gives it the first name `name_of(n)` in its folder
  // with n from `next` up to `last` that is not taken; sets `path` and moves
  // `next` past the number taken. False with a message. (A private temporary
  // file holds the ending signals for as long as it exists, which ends in
  // close().)
  template <typename NameOf>
  bool commit_numbered(const NameOf& name_of, unsigned& next, unsigned last, std::string& path,
                       std::string& error) {
    if (!flush(error)) return false;
    unsigned n = next ? next : 1;
    std::string name;
    const bool named = link_to_free_name(name_of, n, name, error, last);
    if (!temp_.empty()) ::unlinkat(dir_fd_, temp_.c_str(), 0);
    temp_.clear();
    if (!named) return false;
    path = prefix_ + name;
    next = n + 1;
    return close(error);
  }

 private:
  bool refuse(int reason, std::string& error) {
    error = cannot_write(path_, std::strerror(reason));
    return false;
  }

  bool refuse_swapped(std::string& error) {
    error = cannot_write(path_, "it was swapped for another file meanwhile");
    return false;
  }

  // Holds `fd` (opened O_PATH, or -1 with errno set) as the file checked.
  // False with errno set when there is none.
  bool hold_checked(int fd) {
    struct stat st{};
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0) {
      const int reason = errno;
      ::close(fd);
      errno = reason;
      return false;
    }
    if (checked_fd_ >= 0) ::close(checked_fd_);
    checked_fd_ = fd;
    checked_ = st;
    return true;
  }

  // Whether the user may write the file checked, as access() says, asked of
  // that file rather than of a name. False with errno set.
  bool may_write() const {
    if (::faccessat(checked_fd_, "", W_OK, AT_EMPTY_PATH) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A system that cannot ask it of a descriptor: through its name in /proc.
    const std::string self = "/proc/self/fd/" + std::to_string(checked_fd_);
    return ::access(self.c_str(), W_OK) == 0;
  }

  // Whether the name in the folder holds the file checked, no link at it.
  bool at_name_is_checked() const {
    struct stat st{};
    return ::fstatat(dir_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, checked_);
  }

  // The name in the folder just before the rename: still the file checked,
  // gone (a new name), or another file taken as checked if it passes the
  // check. False with a message.
  bool check_again(std::string& error) {
    struct stat now{};
    if (::fstatat(dir_fd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return refuse(errno, error);
      exists_ = false;
      return true;
    }
    if (exists_ && same_file(now, checked_)) return true;
    if (!S_ISREG(now.st_mode) || !hold_checked(::openat(dir_fd_, base_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) ||
        !S_ISREG(checked_.st_mode))
      return refuse_swapped(error);
    exists_ = true;
    return may_write() || refuse(errno, error);
  }

  // Opens `name` (in the folder `at`) for writing with `flags` added, as the
  // file checked: the file open is compared with it before anything is
  // changed, then truncated when `truncate`. The descriptor, or -1 with a
  // message.
  int open_checked(int at, const std::string& name, int flags, bool truncate, std::string& error) {
    const int fd = ::openat(at, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) {
      // A link at a name that is not followed, or a pipe no one reads where a
      // file was checked: something else took the name.
      if ((errno == ELOOP && (flags & O_NOFOLLOW)) || (errno == ENXIO && (flags & O_NONBLOCK)))
        return refuse_swapped(error), -1;
      return refuse(errno, error), -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !same_file(st, checked_)) {
      ::close(fd);
      return refuse_swapped(error), -1;
    }
    if ((flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return refuse(errno, error), -1;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
      const int reason = errno;
      ::close(fd);
      return refuse(reason, error), -1;
    }
    return fd;
  }

  // The capture written straight into the file checked, as open_checked
  // opens it. False with a message.
  bool open_in_place(int at, const std::string& name, int flags, bool truncate, std::string& error) {
    const int fd = open_checked(at, name, flags, truncate, error);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      const int reason = errno;
      ::close(fd);
      return refuse(reason, error);
    }
    return true;
  }

  // Renames the complete file, under its private name (taken now by an
  // unnamed one), over the target, with the ending signals held for as long
  // as that name exists. False with a message.
  bool replace(std::string& error) {
    EndingSignalsHeld held;
    std::string name = temp_;
    if (name.empty()) {
      unsigned n = random_start();
      const std::string stem = "." + private_stem(base_);
      if (!link_to_free_name([&](unsigned k) { return stem + "." + std::to_string(k); }, n, name, error, ~0u,
                             path_))
        return false;
    }
    if (!check_again(error)) {
      ::unlinkat(dir_fd_, name.c_str(), 0);
      temp_.clear();
      return false;
    }
    if (::renameat(dir_fd_, name.c_str(), dir_fd_, base_.c_str()) == 0) {
      temp_.clear();
      return true;
    }
    const int reason = errno;
    // Another's file in a sticky folder (mode 1777) may be writable and yet
    // not replaceable: it is written in place, as the shell's `>` writes it.
    std::string copy_error;
    const bool in_place = (reason == EPERM || reason == EACCES) && exists_ && copy_in_place(copy_error);
    ::unlinkat(dir_fd_, name.c_str(), 0);
    temp_.clear();
    if (in_place) return true;
    error = copy_error.empty() ? cannot_write(path_, std::strerror(reason)) : copy_error;
    return false;
  }

  // The complete file written over the file checked, at its name. False
  // with a message.
  bool copy_in_place(std::string& error) {
    const int to = open_checked(dir_fd_, base_, O_NOFOLLOW | O_NONBLOCK, true, error);
    if (to < 0) return false;
    const int from = ::fileno(file_);
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = refuse(errno, error);
        break;
      }
      if (n == 0) break;
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(to, buffer.data() + done, std::size_t(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
          ok = refuse(errno, error);
          break;
        }
        done += w;
      }
      if (!ok) break;
      at += n;
    }
    if (::close(to) != 0 && ok) ok = refuse(errno, error);
    return ok;
  }

  // `base` as a private name (".STEM.NNNNNN") takes it, cut so that the whole
  // fits in a folder's names of `name_max_` bytes.
  std::string private_stem(const std::string& base) const {
    const std::size_t room = name_max_ > 9 ? name_max_ - 9 : 1;  // ".", ".", six characters and one more
    return base.substr(0, std::min(base.size(), room));
  }

  std::string self_name() const { return "/proc/self/fd/" + std::to_string(temp_fd_); }

  // The file to write, in the folder held: unnamed where the file system and
  // /proc (through which it is later named) allow, else private as
  // .BASE.NNNNNN (BASE cut to fit in names of `name_max` bytes). Readable
  // too, for a write in place. False with errno set.
  bool open_temporary(const std::string& base, long name_max) {
    name_max_ = name_max > 0 ? std::size_t(name_max) : 255;
    int fd = -1;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
      fd = ::openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      // A file system without unnamed files says so in one of these ways.
      if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
#endif
    if (fd >= 0) {
      temp_fd_ = fd;
    } else {
      held_ = std::make_unique<EndingSignalsHeld>();
      const std::string stem = "." + private_stem(base) + ".";
      std::string temp;
      unsigned n = random_start();
      for (unsigned tries = 0; fd < 0 && tries < 100000; ++tries) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", (n + tries) % 1000000u);
        temp = stem + digits;
        fd = ::openat(dir_fd_, temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) {
        const int reason = errno;
        held_.reset();
        errno = reason;
        return false;
      }
      temp_ = temp;
      // The permissions a new file gets (the private file's are 0600).
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
      const int reason = errno;
      ::close(fd);
      if (!temp_.empty()) ::unlinkat(dir_fd_, temp_.c_str(), 0);
      temp_.clear();
      temp_fd_ = -1;
      errno = reason;
      return false;
    }
    return true;
  }

  static unsigned random_start() {
    struct timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return unsigned(t.tv_nsec ^ (unsigned(::getpid()) << 12)) % 1000000u;
  }

  // Links the complete file to the first free name_of(n) in the folder held,
  // n from `n` up to `last`, never following a link at the name (a name
  // taken, even by a dangling link, is passed over). Sets `name` and `n`. A
  // failure's message names `shown`, or the name tried when that is empty.
  template <typename NameOf>
  bool link_to_free_name(const NameOf& name_of, unsigned& n, std::string& name, std::string& error,
                         unsigned last = ~0u, const std::string& shown = {}) {
    const std::string self = temp_.empty() ? self_name() : std::string();
    const unsigned first = n;
    for (; n <= last; ++n) {
      name = name_of(n);
      const int linked = temp_.empty()
                             ? ::linkat(AT_FDCWD, self.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW)
                             : ::linkat(dir_fd_, temp_.c_str(), dir_fd_, name.c_str(), 0);
      if (linked == 0) return true;
      if (errno != EEXIST) {
        error = cannot_write(shown.empty() ? prefix_ + name : shown, std::strerror(errno));
        return false;
      }
      if (n - first > 100000) break;
    }
    error = cannot_write(shown.empty() ? prefix_ + name_of(first) : shown,
                         "every number up to " + std::to_string(n - 1) + " is taken");
    return false;
  }

  bool flush(std::string& error) {
    if (std::fflush(file_) == 0 && !std::ferror(file_)) return true;
    error = cannot_write(path_, std::strerror(errno != 0 ? errno : EIO));
    return false;
  }

  bool close(std::string& error) {
    std::FILE* f = file_;
    file_ = nullptr;
    temp_fd_ = -1;
    const bool ok = std::fclose(f) == 0;
    if (!ok) error = cannot_write(path_, std::strerror(errno));
    held_.reset();
    return ok;
  }

  void discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlinkat(dir_fd_, temp_.c_str(), 0);
    temp_.clear();
    held_.reset();
    for (const int fd : {dir_fd_, checked_fd_})
      if (fd >= 0) ::close(fd);
  }

  NoSizeSignal no_size_signal_;
  const std::string path_;
  std::string prefix_;      // the folder of numbered names as messages name it (with its '/', or "")
  int dir_fd_ = -1;         // the folder of the name acted on, held (O_PATH)
  std::string base_;        // that name in it: the file replaced, or the name taken
  int checked_fd_ = -1;     // the file checked, held (O_PATH), while exists_
  struct stat checked_{};   // and its state when checked
  bool exists_ = false;     // whether the target names a file already
  std::size_t name_max_ = 255;  // the longest name the folder takes
  std::string temp_;    // the private temporary file's name in the folder, while it has one
  int temp_fd_ = -1;    // the unnamed file's descriptor, while it has no name
  std::unique_ptr<EndingSignalsHeld> held_;  // while a private temporary file exists
  std::FILE* file_ = nullptr;
};

std::string numbered_prefix(const std::string& dir) {
  return dir.empty() ? std::string() : dir.back() == '/' ? dir : dir + "/";
}

bool fill_bytes(const std::vector<uint8_t>& bytes, std::FILE* file, const std::string& name, std::string& error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
  error = cannot_write(name, std::strerror(errno));
  return false;
}

}  // namespace

bool write_capture_file(const std::string& path, const FillCapture& fill, std::string& error) {
  CaptureFile file(path);
  return file.open(error) && fill(file.get(), path, error) && file.commit(error);
}

std::string numbered_name(unsigned number, const char* extension) {
  char name[40];
  std::snprintf(name, sizeof name, "z100-%04u.%s", number, extension);
  return name;
}

bool write_numbered_capture_file(const std::string& dir, const char* extension, unsigned& next,
                                 std::string& path, const FillCapture& fill, std::string& error) {
  const std::string prefix = numbered_prefix(dir);
  const auto name_of = [&](unsigned n) { return numbered_name(n, extension); };
  const std::string first = prefix + name_of(next ? next : 1);
  CaptureFile file(first);
  return file.open_in(prefix, error) && fill(file.get(), first, error) &&
         file.commit_numbered(name_of, next, kLastNumbered, path, error);
}

bool write_capture(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error) {
  return write_capture_file(
      path, [&](std::FILE* file, const std::string& name, std::string& e) { return fill_bytes(bytes, file, name, e); },
      error);
}

bool write_numbered_capture(const std::vector<uint8_t>& bytes, const std::string& dir, const char* extension,
                            unsigned& next, std::string& path, std::string& error) {
  return write_numbered_capture_file(
      dir, extension, next, path,
      [&](std::FILE* file, const std::string& name, std::string& e) { return fill_bytes(bytes, file, name, e); },
      error);
}

}  // namespace host
