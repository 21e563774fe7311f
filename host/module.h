// Front-end modules: the parts of a live display that bring large libraries
// (SDL2 for the window, chafa and GLib for terminal graphics) live in shared
// objects of their own, opened only when that display is used, so a headless
// run never loads them.
//
// A module is found beside the executable (`z100-NAME.so`), or in
// `../lib/z100-fractals/` from it (an installed layout). Its interface is a C
// entry point returning a table of plain functions over plain data, so the
// module and the executable need not share a C++ run-time.
#pragma once
#include <string>

namespace host {

// Whether `path` is a shared object for this machine whose loadable segments
// all lie inside the file (a file cut short would be mapped past its end and
// fault when touched): checked before a module is opened. False with the
// reason ("is damaged ...") otherwise.
bool check_module_file(const std::string& path, std::string& why);

// Opens module NAME and returns the address of its symbol `entry`, or null
// with a one-line reason in `error`. A module stays loaded for the process.
void* open_module(const char* name, const char* entry, std::string& error);

// A program can be linked in two ways. As a rule it opens the modules itself,
// and these two do nothing. Linked statically for a fast headless start
// (host/static_start/), it can open none: the live displays are then shown by
// its twin, the same program linked to open them, `NAME-live` beside it.
// True in the statically linked program.
bool live_displays_by_twin();
// Replaces the process by the twin with the same arguments, before anything
// is read or written; returns only when the twin cannot be run (the program
// then goes on with what it can show itself).
void run_twin(char** argv);

}  // namespace host
