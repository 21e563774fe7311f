// SPDX-License-Identifier: MIT
#include "host/modules/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "host/io/io.h"

namespace host {

namespace {

// Whether this build has the module at all (the options Z100_WINDOW and
// Z100_TERMINAL_GRAPHICS), and what a user is told when it has not.
const char* missing_from_build(const char* name) {
  if (std::strcmp(name, "window") == 0 && !Z100_HAVE_WINDOW) return "this build has no window";
  if (std::strcmp(name, "termgfx") == 0 && !Z100_HAVE_TERMGFX) return "this build has no terminal graphics";
  return nullptr;
}

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kMachine = EM_RISCV;
#else
constexpr uint16_t kMachine = EM_NONE;  // not checked
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
using Ehdr = Elf64_Ehdr;
using Phdr = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Ehdr = Elf32_Ehdr;
using Phdr = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

bool read_at(int fd, void* into, std::size_t size, off_t at) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
    at += n;
  }
  return true;
}

}  // namespace

namespace {

// Whether the module open at `fd` may be trusted with the process, by the
// rule a remote shell applies to its keys: its file and its folder belong to
// the running user or to root, and none but their owner may write them.
// (Anyone who may replace the module runs code as whoever runs the program,
// from its constructors, before its version is ever looked at.) False with
// the reason otherwise.
bool owned_safely(const struct stat& st, const char* what, std::string& why) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    why = std::string("is not safe: ") + what + " belongs to another user";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    why = std::string("is not safe: ") + what + " may be written by others than its owner";
    return false;
  }
  return true;
}

bool safe_module(int fd, const struct stat& st, const std::string& path, std::string& why) {
  if (!owned_safely(st, "it", why)) return false;
  // Its folder as named, and the folder it is in once links are followed.
  std::string real(PATH_MAX, '\0');
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), real.data(), real.size());
  real.resize(n > 0 && std::size_t(n) < real.size() ? std::size_t(n) : 0);
  for (const std::string& file : {path, real}) {
    if (file.empty()) continue;
    const std::string dir = file.substr(0, file.rfind('/') + 1);
    struct stat ds{};
    if (::stat(dir.empty() ? "." : dir.c_str(), &ds) != 0) {
      why = "is not safe: its folder cannot be looked at";
      return false;
    }
    if (!owned_safely(ds, ("its folder " + dir).c_str(), why)) return false;
  }
  return true;
}

}  // namespace

bool check_module_file(int fd, std::string& why) {
  struct stat st{};
  Ehdr eh{};
  const bool stated = ::fstat(fd, &st) == 0;
  const auto size = stated ? static_cast<unsigned long long>(st.st_size) : 0ull;
  why.clear();
  if (!stated || !S_ISREG(st.st_mode)) {
    why = "is not a regular file";
  } else if (!read_at(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    why = "is not a shared object (damaged or cut short)";
  } else if (eh.e_ident[EI_CLASS] != kClass || eh.e_type != ET_DYN ||
             (kMachine != EM_NONE && eh.e_machine != kMachine)) {
    why = "is not a shared object for this machine";
  } else if (eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 ||
             eh.e_phoff + static_cast<unsigned long long>(eh.e_phnum) * sizeof(Phdr) > size) {
    why = "is damaged: its program headers lie outside it";
  } else {
    // Every loadable segment inside the file: one cut short would be mapped
    // past its end, and the first touch there ends the process with SIGBUS.
    for (unsigned i = 0; i < eh.e_phnum && why.empty(); ++i) {
      Phdr ph{};
      if (!read_at(fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof(Phdr)))) {
        why = "is damaged: cannot read its program headers";
      } else if ((ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC) &&
                 (ph.p_offset > size || ph.p_filesz > size - ph.p_offset)) {
        why = "is damaged or cut short: a segment lies past its end";
      }
    }
  }
  return why.empty();
}

void* open_module(const char* name, const char* entry, std::string& error) {
  if (const char* why = missing_from_build(name)) {
    error = why;
    return nullptr;
  }
  const std::string dir = executable_dir();
  const std::string file = std::string("z100-") + name + ".so";
  if (dir.empty() || dir[0] != '/') {
    error = "the " + std::string(name) + " module (" + file + ") cannot be found: the program's folder is unknown";
    return nullptr;
  }
  std::string reason = "not found in " + dir + " or " + dir + Z100_MODULES_FROM_BIN;
  bool present = false;
  // Only full paths: a module is never looked up on the library search path.
  for (const std::string& candidate : {dir + file, dir + Z100_MODULES_FROM_BIN + file}) {
    // Opened once, and what is loaded is the file looked at, through its
    // descriptor: a name swapped meanwhile for another file changes nothing.
    // Not held up by a pipe at the name (a pipe is no module).
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      if (errno != ENOENT) {
        present = true;
        reason = "at " + candidate + " cannot be opened: " + std::strerror(errno);
      }
      continue;
    }
    present = true;
    std::string why;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      why = "is not a regular file";
    } else if (safe_module(fd, st, candidate, why)) {
      check_module_file(fd, why);
    }
    if (!why.empty()) {
      reason = "at " + candidate + " " + why;
      ::close(fd);
      continue;
    }
    void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);  // the loader keeps what it mapped
    if (!handle) {
      const char* why = ::dlerror();
      reason = "at " + candidate + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
      continue;
    }
    if (void* sym = ::dlsym(handle, entry)) return sym;
    reason = candidate + " has no " + entry;
    ::dlclose(handle);
  }
  // Installed from packages, a module that is nowhere is a package not
  // installed: say which.
  const char* package = std::strcmp(name, "window") == 0    ? Z100_WINDOW_PACKAGE
                        : std::strcmp(name, "termgfx") == 0 ? Z100_TERMGFX_PACKAGE
                                                            : "";
  if (!present && *package) {
    error = "the " + std::string(name) + " module (" + file + ") is not installed: install the package " + package;
    return nullptr;
  }
  error = "the " + std::string(name) + " module (" + file + ") " + reason;
  return nullptr;
}

}  // namespace host
