// SPDX-License-Identifier: MIT
// What keys type in the page: the keys' table every front end takes them from
// (host/keys/key_bytes.h), by the browser's names and characters for the keys
// (KeyboardEvent.key). The page reads this at start-up.
#include <emscripten.h>

#include <string>

#include "host/keys/key_bytes.h"

namespace {

namespace keys = host::keys;

const char* action_name(keys::Does does) {
  switch (does) {
    case keys::Does::kInterrupt: return "interrupt";
    case keys::Does::kFullScreen: return "full-screen";
    case keys::Does::kBack: return "back";
    case keys::Does::kForward: return "forward";
    case keys::Does::kTypes: break;
  }
  return "";
}

// A key's bytes as a JSON array, or its action as a string.
std::string json(const keys::Typed& t) {
  if (t.does != keys::Does::kTypes) return std::string("\"") + action_name(t.does) + "\"";
  std::string s = "[";
  for (uint8_t k = 0; k < t.count; ++k) s += (k ? "," : "") + std::to_string(t.bytes[k]);
  return s + "]";
}

// A JSON string of one character.
std::string json_character(char c) {
  if (c == '"' || c == '\\') return std::string("\"\\") + c + "\"";
  return std::string("\"") + c + "\"";
}

}  // namespace

// The table as a JSON object:
//   {"named": {"Enter":[13], "ArrowUp":[0,72], ...},
//    "ctrl": {"@":[0,3], "A":[1], "C":"interrupt", ..., " ":[0,3], ...},
//    "alt": {"13":"full-screen", "0,75":"back", "0,77":"forward"}}
// "ctrl" by the key's character (a letter as its capital, with the keys that
// type another's row), "alt" by the bytes the key types alone.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_keys() {
  static const std::string text = [] {
    std::string s = "{\"named\":{";
    for (const keys::NamedKey& k : keys::kNamedKeys)
      s += (s.back() == '{' ? "" : ",") + std::string("\"") + k.name + "\":" + json(k.typed);
    s += "},\"ctrl\":{";
    for (const keys::CtrlKey& k : keys::kCtrlKeys) s += (s.back() == '{' ? "" : ",") + json_character(k.key) + ":" + json(k.typed);
    for (const keys::CtrlAlias& a : keys::kCtrlAliases) s += "," + json_character(a.key) + ":" + json(*keys::ctrl_key(a.key));
    s += "},\"alt\":{";
    for (const keys::AltKey& k : keys::kAltKeys) {
      std::string alone = json(k.alone);
      s += (s.back() == '{' ? "\"" : ",\"") + alone.substr(1, alone.size() - 2) + "\":\"" + action_name(k.does) + "\"";
    }
    return s + "}}";
  }();
  return text.c_str();
}
