// SPDX-License-Identifier: MIT
#include "host/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "host/io.h"

namespace host {

namespace {

// Whether this build has the module at all (the options Z100_WINDOW and
// Z100_TERMINAL_GRAPHICS), and what a user is told when it has not.
const char* missing_from_build(const char* name) {
  if (std::strcmp(name, "window") == 0 && !Z100_HAVE_WINDOW) return "this build has no window";
  if (std::strcmp(name, "termgfx") == 0 && !Z100_HAVE_TERMGFX) return "this build has no terminal graphics";
  return nullptr;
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
  std::string reason = "not found in " + dir + " or " + dir + Z100_MODULES_FROM_BIN;
  // Only full paths: a module is never looked up on the library search path.
  for (const std::string& candidate : {dir + file, dir + Z100_MODULES_FROM_BIN + file}) {
    if (::access(candidate.c_str(), R_OK) != 0) continue;
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      reason = why ? why : "cannot be loaded";
      continue;
    }
    if (void* sym = ::dlsym(handle, entry)) return sym;
    reason = candidate + " has no " + entry;
    ::dlclose(handle);
  }
  error = "the " + std::string(name) + " module (" + file + ") " + reason;
  return nullptr;
}

}  // namespace host
