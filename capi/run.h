// SPDX-License-Identifier: MIT
// What a program's main needs to run its main flow on the emulated machine,
// with the machine options, front ends and captures of the fractal programs
// (--display, --keys, --clock, --screenshot, --dump-video, --record, --help,
// --version, ...).
//
// Installed as <z100gfx/run.h>, for C (C99 on) and C++ alike.
//
// A run that ends early (Ctrl-C, a closed window, the end of the keys, a
// rerun from the window's pointer) leaves main_flow from inside the library
// entry that was waiting, as a C++ exception does: main_flow's own frames are
// left without returning, and nothing after the call that waited runs. A C
// main flow therefore needs unwind tables (GCC and Clang make them by default
// on amd64, arm64 and most other Linux targets; elsewhere compile with
// -funwind-tables) and must not count on code after a key wait to free what
// it holds. A rerun starts main_flow again on a fresh machine: a main flow
// sets up what it uses each time it starts.
// A guard by name, not #pragma once: the same header is reached as itself
// and as its copy under include/z100gfx/ in the build folder.
#ifndef Z100GFX_RUN_H
#define Z100GFX_RUN_H
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Parses the machine options in argv, opens the front end, runs main_flow on
// a fresh machine (again on another for each rerun), takes the captures and
// gives the terminal back. Returns the exit status for main: main_flow's own,
// 2 for a bad option or operand, 3 when the display asked for cannot be had,
// 130 after Ctrl-C. `name` is the program's name in its messages and --help.
// The program takes no words of its own: any is refused as an extra operand.
// One run at a time in a process.
int z100gfx_run(int argc, char **argv, const char *name, int (*main_flow)(void));

// Given the program's own words (the operands, in order, once the options
// are taken out: `count` of them, possibly none, operands[count] NULL; the
// strings last while the run does): nonzero to run with them; zero to refuse
// them, with one line in `error` (at most error_size bytes, the terminating
// NUL included), printed as a bad option is, and the exit status is 2.
typedef int (*z100gfx_take_operands)(int count, const char *const *operands, char *error, size_t error_size);

// z100gfx_run for a program that takes words of its own: `summary` is what
// --help shows under the usage line (NULL: a line of the library's),
// `operands` their form in the usage line ("[MODE]"), and take_operands is
// given them once the options are parsed, before the front end opens (NULL:
// any are taken). With `operands` NULL none are taken, as in z100gfx_run.
int z100gfx_run_with_operands(int argc, char **argv, const char *name, const char *summary, const char *operands,
                              z100gfx_take_operands take_operands, int (*main_flow)(void));

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // Z100GFX_RUN_H
