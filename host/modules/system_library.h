// SPDX-License-Identifier: MIT
// A system library opened by its soname when it is first needed, not linked:
// libpng when a PNG is written, giflib when a recording starts. A run that
// needs neither maps neither, and so starts faster. Its functions are looked
// up by name into pointers of their own declared types; the first that is
// missing, or the open itself, gives the one reason kept.
#pragma once
#include <dlfcn.h>

#include <string>

namespace host {

class SystemLibrary {
 public:
  // `what` names the library in the reason ("libpng"); the handle stays open
  // for the process.
  SystemLibrary(const char* what, const char* soname) : what_(what), soname_(soname) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      error_ = name() + " cannot be loaded: " + (why ? why : "unknown error");
    }
  }

  // Sets `function` to the library's `symbol`, or notes that it lacks it.
  template <typename Function>
  void look_up(Function*& function, const char* symbol) {
    if (!handle_) return;
    function = reinterpret_cast<Function*>(::dlsym(handle_, symbol));
    if (!function && error_.empty()) error_ = name() + " lacks " + symbol;
  }

  // Why the library or one of its functions cannot be had; empty when all can.
  const std::string& error() const { return error_; }

 private:
  std::string name() const { return std::string(what_) + " (" + soname_ + ")"; }

  const char* what_;
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace host
