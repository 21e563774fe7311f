// SPDX-License-Identifier: MIT
// A shared object planted where a program looks for its window module: when
// loaded, its constructor leaves the file named by Z100_PLANTED_MARK, so a
// test sees whether any of its code ran. It has no module entry point.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

__attribute__((constructor)) static void planted() {
  if (const char* mark = std::getenv("Z100_PLANTED_MARK")) {
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}
