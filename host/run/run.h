// SPDX-License-Identifier: MIT
// What a program's main needs to run on the emulated machine: the machine
// options, the front end, the captures.
#pragma once
#include <string>
#include <vector>

namespace mandelbrot {
struct PictureDescription;  // mandelbrot/description.h
}

namespace host {

struct ProgramInfo {
  const char* name;     // as the user types it
  const char* summary;  // one line for --help
  const mandelbrot::PictureDescription* picture = nullptr;  // an explorer's; null for other programs
  const char* operands = nullptr;  // the program's own words, for --help ("[MODE]"); null: none taken
  // Given the operands (possibly none) when `operands` is set: true to run,
  // false with one line in `error` to refuse them (exit status 2).
  bool (*take_operands)(const std::vector<std::string>& operands, std::string& error) = nullptr;
};

// Parses the machine options, starts the front end, runs main_flow on a fresh
// machine, takes the captures and gives the terminal back. Returns the exit
// status for main: the program's own, 2 for a bad option, 130 after Ctrl-C.
// A front end that explores the picture may have the program run again, on
// a fresh machine, with answers it types for it.
int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)());

}  // namespace host
