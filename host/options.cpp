// SPDX-License-Identifier: MIT
#include "host/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#ifndef Z100_VERSION
// Used only where the build defines no version of its own; parse_or_answer prints it for
// --version.
#define Z100_VERSION "0.0.0"
#endif

namespace host {

namespace {

// Reads exactly two digits at `at` and writes `out` only on success. from_chars skips no blanks
// and takes no sign for an unsigned number, and the check on `end` refuses a lone digit: "1:"
// stops after one character. A value that passes is at most 99, so the narrowing to uint8_t loses
// nothing.
bool two_digits(std::string_view s, std::size_t at, unsigned limit, uint8_t& out) {
  if (at + 2 > s.size()) return false;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + 2, v);
  if (ec != std::errc{} || end != s.data() + at + 2 || v > limit) return false;
  out = uint8_t(v);
  return true;
}

// "--name=value" or "--name value"; advances i past a separate value.
bool option_value(int argc, char** argv, int& i, std::string_view name, std::string& value,
                  bool& missing) {
  // True means that the argument is this option, even when its value is missing; parse_options
  // then stops trying other names and reports the error in this option's own words.
  const std::string_view arg = argv[i];
  missing = false;
  if (arg == name) {
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    // The next argument is the value whatever it looks like: "--screenshot --help" names a file
    // "--help". Moving i here makes the caller's own ++i step past the value.
    value = argv[++i];
    return true;
  }
  // The character after the name must be '=', so a longer name that merely begins with this one
  // does not match. The value may be empty here ("--keys="); each caller decides whether that is
  // allowed.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

// A decimal number in [low, high], digits only.
template <typename T>
bool whole_number(std::string_view s, T low, T high, T& out) {
  // "Digits only" rests on T being unsigned, as it is in both calls; from_chars would take a minus
  // sign for a signed T.
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number too large for T comes back as an error in `ec` and does not wrap, so 4294967297 is
  // not taken for 1. The check on `end` refuses trailing text such as "4x".
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// The parts of a path between its slashes, empty ones left out.
std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    // Without another slash, find gives npos and min turns it into the path's end; `at` then lands
    // one past the size and the loop ends. "/a//b/" gives "a" and "b".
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
    // With a null buffer getcwd allocates the string itself, hence the free below. If the folder
    // cannot be had, the name goes back as written, and same_file compares that spelling.
    char* const cwd = ::getcwd(nullptr, 0);
    if (!cwd) return name;
    path = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  const std::vector<std::string> parts = path_parts(path);
  std::vector<std::string> out;
  std::size_t existing = parts.size();
  // Tries the whole path first, then drops one part at a time. Say /tmp/x is a link to /var/y and
  // the name is /tmp/x/new/../out.png, with no "new" there: the prefixes of 5, 4 and 3 parts fail,
  // /tmp/x resolves to /var/y, and the loop below makes /var/y/out.png of the rest.
  for (;; --existing) {
    std::string prefix;
    for (std::size_t k = 0; k < existing; ++k) prefix += "/" + parts[k];
    char* const real = ::realpath(prefix.empty() ? "/" : prefix.c_str(), nullptr);
    if (real) {
      // The resolved prefix replaces the written one, so a later ".." goes up from a link's target
      // and not from the folder that holds the link.
      out = path_parts(real);
      std::free(real);
      break;
    }
    // With no parts left the prefix is "/"; the loop must end here even if that fails, or the
    // unsigned count would wrap below zero.
    if (existing == 0) break;
  }
  for (std::size_t k = existing; k < parts.size(); ++k) {
    if (parts[k] == ".") continue;
    if (parts[k] == "..") {
      // At the root ".." stays at the root, as the system has it.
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
bool same_file(const std::string& a, const std::string& b) {
  // stat follows links and the pair of device and inode identifies the file, so two hard links
  // count as one file although their paths differ. The names are compared only when at least one
  // file cannot be found, which is usual for captures not yet written.
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return resolved_name(a) == resolved_name(b);
}

}  // namespace

// The length and the separators are checked first, so the four fixed offsets are valid. The fields
// are filled from left to right: "12:60:00.00" fails at the minute with the hour already set, so
// `out` counts only when the result is true.
bool parse_clock(const std::string& text, platform::DosTime& out) {
  const std::string_view s = text;
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return false;
  return two_digits(s, 0, 23, out.hour) && two_digits(s, 3, 59, out.minute) &&
         two_digits(s, 6, 59, out.second) && two_digits(s, 9, 99, out.hundredths);
}

// Arguments are taken from left to right and the first that settles the matter returns: --help
// after a bad option is not reached, and a bad option after --help is not noticed. On an error
// `out` keeps what the earlier options set.
ParseResult parse_options(int argc, char** argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string value;
    bool missing = false;
    if (arg == "--help" || arg == "-h") return ParseResult::kHelp;
    if (arg == "--version") return ParseResult::kVersion;
    if (option_value(argc, argv, i, "--display", value, missing)) {
      if (missing) {
        error = "--display needs a value: auto, terminal, window or none";
        return ParseResult::kError;
      }
      if (value == "auto") out.display = DisplayKind::kAuto;
      else if (value == "terminal") out.display = DisplayKind::kTerminal;
      else if (value == "window") out.display = DisplayKind::kWindow;
      else if (value == "none") out.display = DisplayKind::kNone;
      else {
        error = "unknown display '" + value + "': use auto, terminal, window or none";
        return ParseResult::kError;
      }
    } else if (option_value(argc, argv, i, "--aspect", value, missing)) {
      if (!missing && value == "square") out.square_pixels = true;
      else if (!missing && value == "display") out.square_pixels = false;
      else {
        error = "--aspect needs a value: display or square";
        return ParseResult::kError;
      }
    } else if (option_value(argc, argv, i, "--scale", value, missing)) {
      if (missing || !whole_number(value, 1u, 16u, out.scale)) {
        error = "--scale needs a whole number from 1 to 16";
        return ParseResult::kError;
      }
    } else if (option_value(argc, argv, i, "--capture-dir", value, missing)) {
      if (missing || value.empty()) {
        error = "--capture-dir needs a folder";
        return ParseResult::kError;
      }
      out.capture_dir = value;
    } else if (option_value(argc, argv, i, "--term-graphics", value, missing)) {
      static constexpr std::pair<std::string_view, TermGraphics> kModes[] = {
          {"auto", TermGraphics::kAuto},   {"kitty", TermGraphics::kKitty},
          {"iterm2", TermGraphics::kIterm2}, {"sixel", TermGraphics::kSixel},
          {"symbols", TermGraphics::kSymbols}, {"none", TermGraphics::kNone}};
      // When the value is missing no mode matches, so one message serves both a missing and an
      // unknown value. A mode added to the table needs its name in that message and in usage()
      // too.
      bool known = false;
      for (const auto& [name, mode] : kModes)
        if (!missing && value == name) {
          out.term_graphics = mode;
          known = true;
        }
      if (!known) {
        error = "--term-graphics needs a value: auto, kitty, iterm2, sixel, symbols or none";
        return ParseResult::kError;
      }
    } else if (option_value(argc, argv, i, "--pace", value, missing)) {
      uint32_t pace = 0;
      // The type is spelled out because the plain int limits would clash with the uint32_t result
      // in deduction. Zero is refused, as in Options it stands for no pacing; leaving the option
      // out gives that.
      if (missing || !whole_number<uint32_t>(value, 1, 100000000, pace)) {
        error = "--pace needs a number of input-status calls a second, from 1 to 100000000";
        return ParseResult::kError;
      }
      out.pace = pace;
    } else if (option_value(argc, argv, i, "--keys", value, missing)) {
      if (missing) {
        error = "--keys needs the keys to type";
        return ParseResult::kError;
      }
      // An empty text is passed on, unlike an empty file name. The script parser is handed `error`
      // itself, so no message is set here.
      if (!platform::parse_key_script(value, out.keys, error)) return ParseResult::kError;
    } else if (option_value(argc, argv, i, "--clock", value, missing)) {
      platform::DosTime t{};
      if (missing || !parse_clock(value, t)) {
        error = "--clock needs a time of day as HH:MM:SS.hh";
        return ParseResult::kError;
      }
      // Stored only once the whole text has parsed, as parse_clock may leave `t` half filled.
      out.clock = t;
    } else if (option_value(argc, argv, i, "--screenshot", value, missing)) {
      // An empty name is refused because an empty string in Options means that no capture was
      // asked for: the option would be dropped without a word.
      if (missing || value.empty()) {
        error = "--screenshot needs a file name";
        return ParseResult::kError;
      }
      out.screenshot = value;
    } else if (option_value(argc, argv, i, "--dump-video", value, missing)) {
      if (missing || value.empty()) {
        error = "--dump-video needs a file name";
        return ParseResult::kError;
      }
      out.dump = value;
    } else {
      error = "unknown option '" + std::string(arg) + "' (see --help)";
      return ParseResult::kError;
    }
  }
  // Both captures in one file would leave only the last one written.
  if (!out.screenshot.empty() && !out.dump.empty() && same_file(out.screenshot, out.dump)) {
    error = "--screenshot and --dump-video name the same file '" + out.dump + "'";
    return ParseResult::kError;
  }
  return ParseResult::kRun;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; as uint8_t a byte such as E9h stays 233, so it fails the range
    // test and its shift gives a valid index, 14. Escape (1Bh) comes out as \x1B. A backslash
    // passes unchanged, so the result is for reading, not for turning back into bytes.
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

// The option list, the key escapes and the exit statuses are written out by hand here; a change to
// parse_options or to a status needs the same change in this text. `operands` may be null, and the
// usage line then names only the options.
std::string usage(const char* program, const char* summary, const char* operands) {
  std::string u = "Usage: ";
  u += program;
  if (operands) u += std::string(" ") + operands;
  u += " [OPTION]...\n";
  u += summary;
  // The literals join into one string, so each line needs its own \n; the first pair ends the
  // summary and leaves a blank line. Doubled backslashes print as one: "\\r" shows as \r.
  u += "\n\n"
       "The program runs on an emulated Z-100 and reads no arguments of its own;\n"
       "these options set up the machine:\n"
       "  --display=auto|terminal|window|none\n"
       "                                where the screen is shown (auto: a window when a\n"
       "                                display server is there and standard input is not\n"
       "                                redirected, else the terminal when standard input\n"
       "                                and output are terminals, else none)\n"
       "  --aspect=display|square       the window's pixels at the monitor's 4:3 or square\n"
       "  --scale N                     the window's first size: N times the frame\n"
       "  --capture-dir DIR             where F12 in the window saves z100-NNNN.png\n"
       "  --term-graphics=auto|kitty|iterm2|sixel|symbols|none\n"
       "                                how the terminal shows the picture\n"
       "  --pace N                      answer at most N keyboard polls a second, to\n"
       "                                watch a picture build up\n"
       "  --keys TEXT                   keys typed before any from standard input:\n"
       "                                \\r or \\n Enter, \\t Tab, \\e Esc, \\\\ backslash,\n"
       "                                \\xHH any byte, \\p{N} no key for the next N polls\n"
       "  --clock HH:MM:SS.hh           the DOS clock stands still at this time\n"
       "  --screenshot FILE.png         the screen as a PNG, once the picture is drawn\n"
       "  --dump-video FILE             the video memory shown (the Z-100's planes C000h,\n"
       "                                D000h, E000h, 64 KiB each), at the same moment\n"
       "  --help                        this text\n"
       "  --version                     the version\n"
       "\n"
       "In the window the keys reach the program as typed (the cursor keys, Home,\n"
       "End, PgUp, PgDn, Ins, Del and F1-F10 as the console's extended keys, Ctrl\n"
       "with a letter as its control character); F12 saves the screen as\n"
       "z100-NNNN.png, Alt+Enter toggles full screen, and closing the window or\n"
       "Ctrl-C ends the program at once. When the program ends by itself, the window\n"
       "keeps its last screen until a key is pressed or it is closed.\n"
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

int parse_or_answer(int argc, char** argv, const char* program, const char* summary, Options& out,
                    const char* operands) {
  std::string error;
  // A result of 0 or more is a finished run's exit status, which is why "go on" has to be
  // negative. `out` is complete only with -1.
  switch (parse_options(argc, argv, out, error)) {
    case ParseResult::kHelp:
      std::fputs(usage(program, summary, operands).c_str(), stdout);
      return 0;
    case ParseResult::kVersion:
      std::printf("%s (z100-fractals) %s\n", program, Z100_VERSION);
      return 0;
    case ParseResult::kError:
      // The message may quote an argument as it was typed, so it is escaped here, once for all the
      // errors of parse_options.
      std::fprintf(stderr, "%s: %s\n", program, printable(error).c_str());
      return 2;
    case ParseResult::kRun:
      break;
  }
  return -1;
}

}  // namespace host
