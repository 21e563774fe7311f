// SPDX-License-Identifier: MIT
// The extended keys the page hands a program (as 0 and the key's scan code),
// by the browser's names for them (KeyboardEvent.key), with the codes of the
// one table every front end takes them from. The page reads this at start-up.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "host/keys/scan_codes.h"

namespace {

struct NamedKey {
  const char* name;
  uint8_t code;
};

namespace scan = host::scan;

constexpr NamedKey kKeys[] = {
    {"ArrowUp", scan::kUp},         {"ArrowDown", scan::kDown},       {"ArrowLeft", scan::kLeft},
    {"ArrowRight", scan::kRight},   {"Home", scan::kHome},            {"End", scan::kEnd},
    {"Insert", scan::kInsert},      {"Delete", scan::kDelete},        {"PageUp", scan::kPageUp},
    {"PageDown", scan::kPageDown},  {"F1", scan::kF1},                {"F2", scan::kF1 + 1},
    {"F3", scan::kF1 + 2},          {"F4", scan::kF1 + 3},            {"F5", scan::kF1 + 4},
    {"F6", scan::kF1 + 5},          {"F7", scan::kF1 + 6},            {"F8", scan::kF1 + 7},
    {"F9", scan::kF1 + 8},          {"F10", scan::kF1 + 9},           {"F11", scan::kF11},
    {"F12", scan::kF12},
};

}  // namespace

// The table as a JSON object: {"ArrowUp":72,...}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_scan_codes() {
  static const std::string json = [] {
    std::string s = "{";
    for (const NamedKey& k : kKeys) {
      if (s.size() > 1) s += ',';
      s += '"';
      s += k.name;
      s += "\":";
      s += std::to_string(k.code);
    }
    return s + "}";
  }();
  return json.c_str();
}
