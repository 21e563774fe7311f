// SPDX-License-Identifier: MIT
#include "host/io.h"

#include <limits.h>
#include <poll.h>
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
    // A write may take only part of the bytes, so the rest go round again.
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

std::string executable_path() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating NUL, so the length comes from its result.
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string executable_dir() {
  const std::string exe = executable_path();
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so an empty path stays empty;
  // "/opt/bin/prog" is cut to "/opt/bin/".
  return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace host
