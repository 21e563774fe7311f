#include "host/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace host {

namespace {

// The folder of the running executable, with a trailing '/', or "" if unknown.
std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, std::size_t(n));
  return p.substr(0, p.rfind('/') + 1);
}

}  // namespace

void* open_module(const char* name, const char* entry, std::string& error) {
  const std::string dir = executable_dir();
  const std::string file = std::string("z100-") + name + ".so";
  // Only full paths: a module is never looked up on the library search path.
  std::string reason = "not found beside " + (dir.empty() ? std::string("the program") : dir);
  for (const std::string& candidate : {dir + file, dir + "../lib/z100-fractals/" + file}) {
    if (candidate.empty() || candidate[0] != '/' || ::access(candidate.c_str(), R_OK) != 0) continue;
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
