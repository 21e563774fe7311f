#include "host/options.h"

#include <charconv>
#include <string_view>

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

// "--name=value" or "--name value"; advances i past a separate value.
bool option_value(int argc, char** argv, int& i, std::string_view name, std::string& value,
                  bool& missing) {
  const std::string_view arg = argv[i];
  missing = false;
  if (arg == name) {
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    value = argv[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

bool parse_clock(const std::string& text, platform::DosTime& out) {
  const std::string_view s = text;
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return false;
  return two_digits(s, 0, 23, out.hour) && two_digits(s, 3, 59, out.minute) &&
         two_digits(s, 6, 59, out.second) && two_digits(s, 9, 99, out.hundredths);
}

ParseResult parse_options(int argc, char** argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string value;
    bool missing = false;
    if (arg == "--help" || arg == "-h") return ParseResult::kHelp;
    if (arg == "--version") return ParseResult::kVersion;
    if (option_value(argc, argv, i, "--display", value, missing)) {
      if (missing) {
        error = "--display needs a value: auto, terminal or none";
        return ParseResult::kError;
      }
      if (value == "auto") out.display = DisplayKind::kAuto;
      else if (value == "terminal") out.display = DisplayKind::kTerminal;
      else if (value == "none") out.display = DisplayKind::kNone;
      else {
        error = "unknown display '" + value + "': use auto, terminal or none";
        return ParseResult::kError;
      }
    } else if (option_value(argc, argv, i, "--keys", value, missing)) {
      if (missing) {
        error = "--keys needs the keys to type";
        return ParseResult::kError;
      }
      if (!platform::parse_key_script(value, out.keys, error)) return ParseResult::kError;
    } else if (option_value(argc, argv, i, "--clock", value, missing)) {
      platform::DosTime t{};
      if (missing || !parse_clock(value, t)) {
        error = "--clock needs a time of day as HH:MM:SS.hh";
        return ParseResult::kError;
      }
      out.clock = t;
    } else if (option_value(argc, argv, i, "--screenshot", value, missing)) {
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

std::string usage(const char* program, const char* summary) {
  std::string u = "Usage: ";
  u += program;
  u += " [OPTION]...\n";
  u += summary;
  u += "\n\n"
       "The program runs on an emulated Z-100 and reads no arguments of its own;\n"
       "these options set up the machine:\n"
       "  --display=auto|terminal|none  where the screen is shown (auto: terminal when\n"
       "                                standard input and output are terminals, else none)\n"
       "  --keys TEXT                   keys typed before any from standard input:\n"
       "                                \\r or \\n Enter, \\t Tab, \\e Esc, \\\\ backslash,\n"
       "                                \\xHH any byte, \\p{N} no key for the next N polls\n"
       "  --clock HH:MM:SS.hh           the DOS clock stands still at this time\n"
       "  --screenshot FILE.png         the screen as a PNG, once the picture is drawn\n"
       "  --dump-video FILE             the planes C000h, D000h, E000h, 64 KiB each,\n"
       "                                at the same moment\n"
       "  --help                        this text\n"
       "  --version                     the version\n";
  return u;
}

}  // namespace host
