// The module loader of a program linked statically for a fast headless start:
// such a program can open no module (a module would bring its own copy of the
// C library), so a live display is its twin's, `NAME-live` beside it, the same
// program linked to open the modules. Linked in place of host/module.cpp.
#include "host/module.h"

#include <unistd.h>

#include "host/io.h"

namespace host {

void* open_module(const char* name, const char* entry, std::string& error) {
  (void)entry;
  const std::string exe = executable_path(), dir = executable_dir();
  const std::string file = std::string("z100-") + name + ".so";
  const std::string twin = exe.substr(dir.size()) + "-live";
  // Reached only when the twin could not be run.
  error = "the " + std::string(name) + " module (" + file + ") " +
          (!dir.empty() && ::access((dir + file).c_str(), R_OK) == 0
               ? "is opened by " + twin + ", not found beside " + dir
               : "not found beside " + (dir.empty() ? std::string("the program") : dir));
  return nullptr;
}

bool live_displays_by_twin() { return true; }

void run_twin(char** argv) {
  const std::string exe = executable_path();
  if (exe.empty()) return;
  const std::string twin = exe + "-live";
  ::execv(twin.c_str(), argv);  // on success, never returns
}

}  // namespace host
