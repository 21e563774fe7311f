// SPDX-License-Identifier: MIT
#include "host/run/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "host/io/io.h"

#ifndef Z100_VERSION
#define Z100_VERSION "0.0.0"
#endif

namespace host {

namespace {

bool two_digits(std::string_view s, std::size_t at, unsigned limit, uint8_t& out) {
  if (at + 2 > s.size()) return false;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + 2, v);
  if (ec != std::errc{} || end != s.data() + at + 2 || v > limit) return false;
  out = uint8_t(v);
  return true;
}

// A decimal number in [low, high], digits only.
template <typename T>
bool whole_number(std::string_view s, T low, T high, T& out) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// The parts of a path between its slashes, empty ones left out.
std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (end > at) parts.emplace_back(path, at, end - at);
    at = end + 1;
  }
  return parts;
}

// A name made absolute from the working folder and resolved as far as it
// names something: its longest leading part that exists goes through the
// system's resolution (links, "." and ".."), and the rest is taken as written,
// "." left out and ".." taking back the part before it.
std::string resolved_name(const std::string& name) {
  std::string path = name;
  if (path.empty() || path[0] != '/') {
    char* const cwd = ::getcwd(nullptr, 0);
    if (!cwd) return name;
    path = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  const std::vector<std::string> parts = path_parts(path);
  std::vector<std::string> out;
  std::size_t existing = parts.size();
  for (;; --existing) {
    std::string prefix;
    for (std::size_t k = 0; k < existing; ++k) prefix += "/" + parts[k];
    char* const real = ::realpath(prefix.empty() ? "/" : prefix.c_str(), nullptr);
    if (real) {
      out = path_parts(real);
      std::free(real);
      break;
    }
    if (existing == 0) break;
  }
  for (std::size_t k = existing; k < parts.size(); ++k) {
    if (parts[k] == ".") continue;
    if (parts[k] == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(parts[k]);
  }
  std::string result;
  for (const std::string& part : out) result += "/" + part;
  return result.empty() ? "/" : result;
}

// True when two names reach one file: the same file where both exist, else
// the same absolute path once ".", ".." and the links on the way are resolved.
// A dangling link stands for the name a capture through it makes.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  const std::string end_a = dangling_link_end(a), end_b = dangling_link_end(b);
  return resolved_name(end_a.empty() ? a : end_a) == resolved_name(end_b.empty() ? b : end_b);
}

}  // namespace

const FrontEndRow* find_front_end(std::string_view name) {
  for (const FrontEndRow& row : front_ends())
    if (name == row.name) return &row;
  return nullptr;
}

bool parse_clock(const std::string& text, platform::DosTime& out) {
  const std::string_view s = text;
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return false;
  return two_digits(s, 0, 23, out.hour) && two_digits(s, 3, 59, out.minute) &&
         two_digits(s, 6, 59, out.second) && two_digits(s, 9, 99, out.hundredths);
}

namespace {

// Names joined by `comma`, the last by `last`.
std::string joined(const std::vector<std::string>& names, const char* comma, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? last : comma) + names[i];
  return text;
}

// --display's values: "auto", then the front ends in the order auto tries
// them.
std::vector<std::string> display_values() {
  std::vector<std::string> names{kAutoDisplay};
  for (const FrontEndRow& row : front_ends()) names.emplace_back(row.name);
  return names;
}

constexpr std::pair<const char*, TermGraphics> kTermGraphics[] = {
    {"auto", TermGraphics::kAuto},     {"kitty", TermGraphics::kKitty},     {"iterm2", TermGraphics::kIterm2},
    {"sixel", TermGraphics::kSixel},   {"symbols", TermGraphics::kSymbols}, {"none", TermGraphics::kNone}};

// The names of a table of (name, value) pairs, in order.
template <typename Value, std::size_t N>
std::vector<std::string> names_of(const std::pair<const char*, Value> (&table)[N]) {
  std::vector<std::string> names;
  for (const auto& row : table) names.emplace_back(row.first);
  return names;
}

std::vector<std::string> term_graphics_values() { return names_of(kTermGraphics); }

// The window's pixel shape: the monitor's 4:3, or square.
constexpr std::pair<const char*, bool> kAspects[] = {{"display", false}, {"square", true}};

std::vector<std::string> aspect_values() { return names_of(kAspects); }

ParseResult refused(std::string& error, std::string text) {
  error = std::move(text);
  return ParseResult::kError;
}

// A value that must not be empty (a file or folder name), into `to`.
ParseResult named(const std::string& value, std::string& to, std::string& error, const char* needs) {
  if (value.empty()) return refused(error, needs);
  to = value;
  return ParseResult::kRun;
}

// The value named `value` in `table` into `to`; else the refusal "--OPTION
// needs a value: " and the names.
template <typename Value, std::size_t N>
ParseResult one_of(const std::string& value, const std::pair<const char*, Value> (&table)[N], Value& to,
                   std::string& error, const char* option) {
  for (const auto& [name, named_value] : table)
    if (value == name) {
      to = named_value;
      return ParseResult::kRun;
    }
  return refused(error, std::string("--") + option + " needs a value: " + joined(names_of(table), ", ", " or "));
}

constexpr OptionRow kOptions[] = {
    {"display", 0, nullptr, display_values,
     "where the screen is shown (auto: a window when a\n"
     "display server is there and standard input is\n"
     "not redirected, else the terminal when standard\n"
     "input and output are terminals, else none)",
     [](const std::string& value, Options& out, std::string& error) {
       if (value != kAutoDisplay && !find_front_end(value))
         return refused(error, "unknown display '" + value + "': use " + joined(display_values(), ", ", " or "));
       out.display = value;
       return ParseResult::kRun;
     }},
    {"aspect", 0, nullptr, aspect_values, "the window's pixels at the monitor's 4:3 or square",
     [](const std::string& value, Options& out, std::string& error) {
       return one_of(value, kAspects, out.square_pixels, error, "aspect");
     }},
    {"scale", 0, "N", nullptr, "the window's first size: N times the frame",
     [](const std::string& value, Options& out, std::string& error) {
       if (!whole_number(value, 1u, 16u, out.scale)) return refused(error, "--scale needs a whole number from 1 to 16");
       return ParseResult::kRun;
     }},
    {"capture-dir", 0, "DIR", nullptr, "where F12 in the window saves z100-NNNN.png",
     [](const std::string& value, Options& out, std::string& error) {
       return named(value, out.capture_dir, error, "--capture-dir needs a folder");
     }},
    {"term-graphics", 0, nullptr, term_graphics_values, "how the terminal shows the picture",
     [](const std::string& value, Options& out, std::string& error) {
       return one_of(value, kTermGraphics, out.term_graphics, error, "term-graphics");
     }},
    {"pace", 0, "N", nullptr,
     "answer at most N keyboard polls a second, to\n"
     "watch a picture build up",
     [](const std::string& value, Options& out, std::string& error) {
       if (!whole_number<uint32_t>(value, 1, 100000000, out.pace))
         return refused(error, "--pace needs a number of input-status calls a second, from 1 to 100000000");
       return ParseResult::kRun;
     }},
    {"keys", 0, "TEXT", nullptr,
     "keys typed before any from standard input:\n"
     "\\r or \\n Enter, \\t Tab, \\e Esc, \\\\ backslash,\n"
     "\\xHH any byte, \\p{N} no key for N polls",
     [](const std::string& value, Options& out, std::string& error) {
       return platform::parse_key_script(value, out.keys, error) ? ParseResult::kRun : ParseResult::kError;
     }},
    {"clock", 0, "HH:MM:SS.hh", nullptr, "the DOS clock stands still at this time",
     [](const std::string& value, Options& out, std::string& error) {
       platform::DosTime t{};
       if (!parse_clock(value, t)) return refused(error, "--clock needs a time of day as HH:MM:SS.hh");
       out.clock = t;
       return ParseResult::kRun;
     }},
    {"screenshot", 0, "FILE.png", nullptr, "the screen as a PNG, once the picture is drawn",
     [](const std::string& value, Options& out, std::string& error) {
       return named(value, out.screenshot, error, "--screenshot needs a file name");
     }},
    {"dump-video", 0, "FILE", nullptr,
     "the video memory shown (the Z-100's planes C000h,\n"
     "D000h, E000h, 64 KiB each), at the same moment",
     [](const std::string& value, Options& out, std::string& error) {
       return named(value, out.dump, error, "--dump-video needs a file name");
     }},
    {"record", 0, "FILE.gif", nullptr,
     "the picture being drawn as an animated GIF at\n"
     "640 x 480, from its start to that moment",
     [](const std::string& value, Options& out, std::string& error) {
       return named(value, out.record, error, "--record needs a file name");
     }},
    {"record-seconds", 0, "N", nullptr,
     "the recording plays the drawing in about N\n"
     "seconds (default 8), then holds it 2 seconds",
     [](const std::string& value, Options& out, std::string& error) {
       if (!whole_number(value, 1u, kRecordSecondsMost, out.record_seconds))
         return refused(error, "--record-seconds needs a whole number of seconds from 1 to " +
                                   std::to_string(kRecordSecondsMost));
       return ParseResult::kRun;
     }},
    {"help", 'h', nullptr, nullptr, "display this help and exit",
     [](const std::string&, Options&, std::string&) { return ParseResult::kHelp; }},
    {"version", 0, nullptr, nullptr, "output version information and exit",
     [](const std::string&, Options&, std::string&) { return ParseResult::kVersion; }},
};

bool takes_value(const OptionRow& row) { return row.value || row.values; }

// getopt_long's code of a long option: its row's place past any letter's.
constexpr int kFirstCode = 256;

// The table as getopt_long takes it: the long options, ended by a row of
// zeros, and the short ones (":" first, so that a missing value is told
// from an unknown option).
const std::vector<option>& long_options() {
  static const std::vector<option> options = [] {
    std::vector<option> o;
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
      o.push_back({kOptions[i].name, takes_value(kOptions[i]) ? required_argument : no_argument, nullptr,
                   kFirstCode + int(i)});
    o.push_back({nullptr, 0, nullptr, 0});
    return o;
  }();
  return options;
}

const std::string& short_options() {
  static const std::string letters = [] {
    std::string s = ":";
    for (const OptionRow& row : kOptions)
      if (row.letter) s += std::string(1, row.letter) + (takes_value(row) ? ":" : "");
    return s;
  }();
  return letters;
}

// The row of getopt_long's code, or null.
const OptionRow* row_of(int code) {
  if (code >= kFirstCode && code < kFirstCode + int(std::size(kOptions))) return &kOptions[code - kFirstCode];
  for (const OptionRow& row : kOptions)
    if (row.letter && code == row.letter) return &row;
  return nullptr;
}

// What getopt_long refused in `arg`, in the words GNU's programs use (the
// parser itself is kept quiet, so that the message carries the program's
// name and goes out once).
std::string rejected(std::string_view arg, int code, int letter) {
  if (arg.substr(0, 2) != "--") {
    if (code == ':') return "option requires an argument -- '" + std::string(1, char(letter)) + "'";
    return "invalid option -- '" + std::string(1, char(letter)) + "'";
  }
  const std::string_view body = arg.substr(2);
  const std::string_view name = body.substr(0, body.find('='));
  std::vector<const OptionRow*> matches;
  for (const OptionRow& o : kOptions) {
    const std::string_view full = o.name;
    if (full == name) {
      matches.assign(1, &o);
      break;
    }
    if (full.substr(0, name.size()) == name) matches.push_back(&o);
  }
  if (matches.empty() || name.empty()) return "unrecognized option '" + std::string(arg) + "'";
  if (matches.size() > 1) {
    std::string m = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
    for (const OptionRow* o : matches) m += std::string(" '--") + o->name + "'";
    return m;
  }
  if (!takes_value(*matches[0])) return "option '--" + std::string(matches[0]->name) + "' doesn't allow an argument";
  return "option '--" + std::string(matches[0]->name) + "' requires an argument";
}

// The help's lines of the options: each option and its value, the words
// beside it from column 27, or under it where the option is longer. The
// switches are set as GNU sets its own, with a column for the letter.
std::string options_help() {
  constexpr std::size_t kColumn = 27;
  std::string text;
  for (const OptionRow& row : kOptions) {
    std::string line = "  ";
    if (!takes_value(row)) {
      line += row.letter ? "-" : "    ";
      if (row.letter) line.append(1, row.letter).append(", ");
    }
    line.append("--").append(row.name);
    if (row.values) line.append("=").append(joined(row.values(), "|", "|"));
    else if (row.value) line.append("=").append(row.value);
    if (line.size() + 2 > kColumn) line.append("\n").append(kColumn, ' ');
    else line.resize(kColumn, ' ');
    for (const char* c = row.help; *c; ++c) {
      line.push_back(*c);
      if (*c == '\n') line.append(kColumn, ' ');
    }
    text.append(line).append("\n");
  }
  return text;
}

}  // namespace

std::span<const OptionRow> option_table() { return kOptions; }

ParseResult parse_options(int argc, char** argv, Options& out, std::string& error, bool operands) {
  // getopt_long keeps its place in globals: 0 starts it afresh on this argv.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int before = optind;
    const int code = ::getopt_long(argc, argv, short_options().c_str(), long_options().data(), nullptr);
    if (code == -1) break;
    // The option getopt_long refused, where it refused one (its value, if
    // any, is in optarg).
    const int at = std::clamp(optind - 1, 1, std::max(argc - 1, 1));
    if (code == '?' || code == ':') {
      // getopt_long has moved past a long option it refused; a letter it
      // refused may be inside a cluster ("-xh"), where it has not.
      const int bad = optind > before ? at : std::max(before, 1);
      error = rejected(bad < argc ? argv[bad] : "", code, optopt);
      return ParseResult::kError;
    }
    const OptionRow* row = row_of(code);
    if (!row) {
      error = "unrecognized option '" + std::string(argv[at]) + "'";
      return ParseResult::kError;
    }
    const ParseResult result = row->take(optarg ? optarg : "", out, error);
    if (result != ParseResult::kRun) return result;
  }
  // What is left once the options are taken (getopt_long moves the operands
  // to the end, after a "--" where one was given).
  out.operands.clear();
  for (int i = std::max(optind, 1); i < argc; ++i) out.operands.emplace_back(argv[i]);
  if (!operands && !out.operands.empty()) {
    error = "extra operand '" + out.operands.front() + "'";
    return ParseResult::kError;
  }
  // Both captures in one file would leave only the last one written.
  if (!out.screenshot.empty() && !out.dump.empty() && same_file(out.screenshot, out.dump)) {
    error = "--screenshot and --dump-video name the same file '" + out.dump + "'";
    return ParseResult::kError;
  }
  if (!out.record.empty() && ((!out.screenshot.empty() && same_file(out.record, out.screenshot)) ||
                              (!out.dump.empty() && same_file(out.record, out.dump)))) {
    error = "--record names the same file as another capture '" + out.record + "'";
    return ParseResult::kError;
  }
  return ParseResult::kRun;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = uint8_t(c);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::string version(const char* program) {
  return std::string(program) + " (z100-fractals) " Z100_VERSION "\n"
         "Copyright (C) 2026 the z100-fractals authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string usage(const char* program, const char* summary, const char* operands) {
  std::string u = "Usage: ";
  u += program;
  if (operands) u += std::string(" ") + operands;
  u += " [OPTION]...\n";
  u += summary;
  u += "\n\n"
       "The program runs on an emulated Z-100 and reads no arguments of its own;\n"
       "these options set up the machine:\n";
  u += options_help();
  u +=
       "\n"
       "Long options may be shortened to any unambiguous start (--disp=none), and\n"
       "'--' ends them.\n"
       "\n"
       "In the window the keys reach the program as typed (the cursor keys, Home,\n"
       "End, PgUp, PgDn, Ins, Del and F1-F10 as the console's extended keys, Ctrl\n"
       "with a letter or @ [ \\ ] ^ _ as its control character, Ctrl-@ as the\n"
       "extended key 3, Alt with a key as the key alone); F12 saves the screen as\n"
       "z100-NNNN.png, Shift+F12 starts and again ends a recording saved as\n"
       "z100-NNNN.gif (so does the program's end or closing the window), Alt+Enter\n"
       "toggles full screen, and closing the window or Ctrl-C ends the program at\n"
       "once. When the program ends by itself, the window keeps its last screen\n"
       "until a key is pressed or it is closed.\n"
       "\n"
       "Over a Mandelbrot picture in the window the title shows the region and the\n"
       "point under the pointer. A left drag outlines a band and draws its region\n"
       "(the program runs again with its answers typed for it), a click zooms in\n"
       "twice, the wheel zooms in or out (out right after in goes back exactly), the\n"
       "right or back button or Alt+Left goes back, the forward button or Alt+Right\n"
       "forward again, also after the program has ended; a zoom stops where the\n"
       "numbers cannot tell one pixel's point from the next. F12's PNG carries the\n"
       "command line that draws the picture in its Comment.\n"
       "\n"
       "Exit status:\n"
       "  0    the program ended by itself\n"
       "  1    stopped with Z (mandelbrot-explorer, sierpinski-triangle), the\n"
       "       console output or a capture could not be written, or out of memory\n"
       "  2    a bad option\n"
       "  3    the window asked for cannot be opened, or its display server went away\n"
       "  130  interrupted: Ctrl-C, or the window closed\n"
       "\n"
       "Report bugs to the z100-fractals issue tracker, with the command line and\n"
       "what --version prints.\n";
  return u;
}

namespace {

// A refused command line, as GNU's programs say it.
void refuse(const char* program, const std::string& error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, printable(error).c_str(), program);
}

}  // namespace

int parse_or_answer(int argc, char** argv, const char* program, const char* summary, Options& out,
                    const char* operands) {
  std::string error;
  switch (parse_options(argc, argv, out, error, operands != nullptr)) {
    case ParseResult::kHelp:
      std::fputs(usage(program, summary, operands).c_str(), stdout);
      return 0;
    case ParseResult::kVersion:
      std::fputs(version(program).c_str(), stdout);
      return 0;
    case ParseResult::kError:
      refuse(program, error);
      return 2;
    case ParseResult::kRun:
      break;
  }
  return -1;
}

int answer_operands(const ProgramInfo& info, const Options& options) {
  std::string error;
  if (!info.take_operands || info.take_operands(options.operands, error)) return -1;
  refuse(info.name, error);
  return 2;
}

}  // namespace host
