// SPDX-License-Identifier: MIT
// The machine options every program takes before anything the program sees.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/front_end.h"
#include "host/captures/record.h"
#include "host/run/run.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace host {

struct Options {
  std::string display = kAutoDisplay;  // a front end's name (front_ends()), or "auto"
  std::vector<platform::ScriptItem> keys;
  std::optional<platform::DosTime> clock;
  std::string screenshot;  // PNG of the displayed frame at the capture moment
  std::string dump;        // the video memory shown at the capture moment
  std::string record;      // the drawing as an animated GIF, up to the capture moment
  unsigned record_seconds = kRecordSecondsDefault;  // its play time
  // The window: pixel shape (true: square pixels, else the monitor's 4:3),
  // the first size as a multiple of the frame, where F12 screenshots go.
  bool square_pixels = false;
  unsigned scale = 0;       // 0: the front end's own choice
  std::string capture_dir;  // empty: the current directory
  TermGraphics term_graphics = TermGraphics::kAuto;
  // At most this many input-status calls answered a second; 0: no pacing.
  uint32_t pace = 0;
  // The arguments that are not options, in order (the program's own words,
  // such as gfx-example's MODE).
  std::vector<std::string> operands;
};

enum class ParseResult { kRun, kHelp, kVersion, kError };

// One machine option. The table of them (option_table()) makes getopt_long's
// options, the help's lines and the refusals of a bad value; the man page
// (dist/man/options.man), the completion (dist/z100-fractals.bash) and the
// README's table name the same options and values (a test checks them).
struct OptionRow {
  const char* name;   // the long option, without "--"
  char letter;        // its short option, or 0
  // What the help calls its value ("N", "FILE.png"), or null: it takes one
  // of `values`, or none (a switch).
  const char* value;
  // The values it takes, in order (their names), or null.
  std::vector<std::string> (*values)();
  // The help's words, one line of the help to each '\n'-separated part.
  const char* help;
  // Takes the option's value into `out`: kRun, or kError with a line in
  // `error`, or what a switch answers (kHelp, kVersion).
  ParseResult (*take)(const std::string& value, Options& out, std::string& error);
};

// The machine options, in the order --help lists them.
std::span<const OptionRow> option_table();

// Parses argv[1..] with getopt_long, as GNU's programs parse theirs: "--"
// ends the options, a long option may be shortened to any unambiguous start,
// and options may follow operands (argv is reordered, the operands last).
// Operands are refused unless `operands` is true. On kError, `error` holds
// one line (without the program name).
ParseResult parse_options(int argc, char** argv, Options& out, std::string& error, bool operands = false);

// "HH:MM:SS.hh" as a DOS time; false if malformed or out of range.
bool parse_clock(const std::string& text, platform::DosTime& out);

// Text from the command line made safe for a one-line message on a terminal:
// control bytes, DEL and bytes from 80h up shown as \xHH.
std::string printable(std::string_view text);

// The text of --version: the version, the copyright and the licence.
std::string version(const char* program);

// The text of --help.
std::string usage(const char* program, const char* summary, const char* operands = nullptr);

// Parses the options and answers what needs no machine, as every program
// does: --help and --version on standard output (status 0), a bad option as
// one line on standard error and a line pointing to --help (status 2).
// Operands are taken (into out.operands) when the program names some for
// --help. Returns that status, or -1 to run.
int parse_or_answer(int argc, char** argv, const char* program, const char* summary, Options& out,
                    const char* operands = nullptr);

// Hands the operands that parse_or_answer took to the program (its
// take_operands), and refuses them as parse_or_answer refuses an option.
// Returns 2 when they are refused, or -1 to run.
int answer_operands(const ProgramInfo& info, const Options& options);

}  // namespace host
