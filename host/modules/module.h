// SPDX-License-Identifier: MIT
// Front-end modules: the parts of a live display that bring large libraries
// (SDL2 for the window, chafa and GLib for terminal graphics) live in shared
// objects of their own, opened only when that display is used, so a headless
// run never loads them.
//
// A module `z100-NAME.so` is found beside the executable (a build tree); in
// the installed module folder, reached from the executable's real folder by
// the path between BINDIR and LIBDIR/z100-fractals that the build was
// configured with, so an installed tree can be moved as a whole; for a
// program linking the shared library, in z100-fractals/ beside the
// library's real path; and in LIBDIR/z100-fractals as this build installs
// it, a full path fixed when the library is built. It is never looked up in
// the current folder or on the library search path. Its interface is a C
// entry point returning a table of plain functions over plain data, so the
// module and the executable need not share a C++ run-time.
#pragma once
#include <string>

namespace host {

// Whether the file open at `fd` is a shared object for this machine whose
// loadable segments all lie inside the file (a file cut short would be mapped
// past its end and fault when touched): checked before a module is loaded.
// False with the reason ("is damaged ...") otherwise.
bool check_module_file(int fd, std::string& why);

// Opens module NAME and returns the address of its symbol `entry`, or null
// with a one-line reason in `error`. The file is opened once, and the file
// looked at is the one loaded, through its descriptor. Refused before any of
// its code runs: what is not a regular file, a file or folder that belongs to
// someone other than the running user or root or that others than its owner
// may write, and a file damaged or cut short. A module stays loaded for the
// process. A module found nowhere is one line naming the folders looked in
// and, when the build names one, the package that installs it.
void* open_module(const char* name, const char* entry, std::string& error);

}  // namespace host
