// SPDX-License-Identifier: MIT
// The machine options every program takes before anything the program sees.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace host {

struct Options {
  DisplayKind display = DisplayKind::kAuto;
  std::vector<platform::ScriptItem> keys;
  std::optional<platform::DosTime> clock;
  std::string screenshot;  // PNG of the displayed frame at the capture moment
  std::string dump;        // the video memory shown at the capture moment
  // The window: pixel shape (true: square pixels, else the monitor's 4:3),
  // the first size as a multiple of the frame, where F12 screenshots go.
  bool square_pixels = false;
  unsigned scale = 0;       // 0: the front end's own choice
  std::string capture_dir;  // empty: the current directory
  TermGraphics term_graphics = TermGraphics::kAuto;
  // At most this many input-status calls answered a second; 0: no pacing.
  uint32_t pace = 0;
};

enum class ParseResult { kRun, kHelp, kVersion, kError };

// Parses argv[1..]. On kError, `error` holds one line (without the program name).
ParseResult parse_options(int argc, char** argv, Options& out, std::string& error);

// "HH:MM:SS.hh" as a DOS time; false if malformed or out of range.
bool parse_clock(const std::string& text, platform::DosTime& out);

// Text from the command line made safe for a one-line message on a terminal:
// control bytes, DEL and bytes from 80h up shown as \xHH.
std::string printable(std::string_view text);

// The text of --help.
std::string usage(const char* program, const char* summary, const char* operands = nullptr);

// Parses the options and answers what needs no machine, as every program
// does: --help and --version on standard output (status 0), a bad option as
// one line on standard error (status 2). Returns that status, or -1 to run.
int parse_or_answer(int argc, char** argv, const char* program, const char* summary, Options& out,
                    const char* operands = nullptr);

}  // namespace host
