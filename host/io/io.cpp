// SPDX-License-Identifier: MIT
#include "host/io/io.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking descriptor that is full: wait until it takes more.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

namespace {

// The text of the symbolic link `path`, "" if it cannot be read. The room is
// taken from the heap: the stack may be small (`ulimit -s`).
std::string link_text(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  if (n <= 0 || std::size_t(n) >= text.size()) return {};
  text.resize(std::size_t(n));
  return text;
}

// The folder part of `path` with its slash ("" for a bare name).
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

std::string dangling_link_end(const std::string& path) {
  // As many links as the system follows in one name (its limit, 40).
  std::string at = path;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st{};
    if (::lstat(at.c_str(), &st) != 0) return hops > 0 && errno == ENOENT ? at : std::string();
    if (!S_ISLNK(st.st_mode)) return {};  // the links end at something that is there
    const std::string folder = folder_of(at);
    struct stat dir{};
    if (::stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
        (dir.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != dir.st_uid) {
      errno = EACCES;
      return {};
    }
    const std::string text = link_text(at);
    if (text.empty()) return {};
    at = text[0] == '/' ? text : folder + text;
  }
  errno = ELOOP;
  return {};
}

std::string executable_path() { return link_text("/proc/self/exe"); }

std::string executable_dir() {
  const std::string exe = executable_path();
  return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace host
