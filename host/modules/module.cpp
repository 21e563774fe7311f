// SPDX-License-Identifier: MIT
#include "host/modules/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

namespace {

// `path` (absolute, a folder with a trailing '/') with its "." and ".."
// steps taken out: the folder of an executable's real path with the
// relative path from BINDIR appended, said as a user would look for it.
std::string tidy_folder(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string step = path.substr(at, end - at);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = end + 1;
  }
  std::string tidy = "/";
  for (const std::string& step : steps) tidy += step + "/";
  return tidy;
}

// The real folder of the shared object this code is in, with a trailing
// '/', or "" when it is in the program itself (the project's programs link
// their own copy of the library; a user's program links libz100gfx.so.0).
std::string library_folder() {
  static const char here = 0;
  Dl_info info{};
  struct link_map* map = nullptr;
  if (::dladdr1(&here, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return "";
  // The program is the first object of its list, and the one without a name.
  if (map->l_prev == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') return "";
  char* real = ::realpath(map->l_name, nullptr);
  if (real == nullptr) return "";
  std::string folder = real;
  std::free(real);
  if (folder.empty() || folder[0] != '/') return "";
  return folder.substr(0, folder.rfind('/') + 1);
}

// The folders a module is looked for in, in order, each once: beside the
// executable (a build tree, where programs and modules are built side by
// side); the installed module folder reached from the executable's folder by
// the path from BINDIR (a whole installed tree moved elsewhere); beside the
// library, when it is a shared object (LIBDIR/z100-fractals from its own
// real folder: a prefix installed anywhere); and LIBDIR/z100-fractals as this
// build installs it, a full path.
std::vector<std::string> module_folders(const std::string& program_folder) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  add(program_folder);
  add(tidy_folder(program_folder + Z100_MODULES_FROM_BIN));
  if (const std::string library = library_folder(); !library.empty()) add(library + "z100-fractals/");
  add(tidy_folder(Z100_MODULES_DIR));
  return folders;
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items, const char* last) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? std::string(" ") + last + " " : std::string(", ");
    list += items[i];
  }
  return list;
}

}  // namespace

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
  const std::vector<std::string> folders = module_folders(dir);
  std::string reason = "not found in " + listed(folders, "or");
  bool present = false;
  // Only full paths: a module is never looked up on the library search path.
  for (const std::string& folder : folders) {
    const std::string candidate = folder + file;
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
    error = "the " + std::string(name) + " module (" + file + ") is not installed (looked in " + listed(folders, "and") +
            "): install the package " + package;
    return nullptr;
  }
  error = "the " + std::string(name) + " module (" + file + ") " + reason;
  return nullptr;
}

}  // namespace host
