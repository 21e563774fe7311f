#include "host/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include "host/io.h"

namespace host {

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

bool live_displays_by_twin() { return false; }

void run_twin(char**) {}

}  // namespace host
