// SPDX-License-Identifier: MIT
// What keys type: the bytes the emulated keyboard's queue receives for a key
// with a name of its own, and for a key pressed with Ctrl, Alt or Shift. One
// table for every front end: the window (host/window/module/keymap.cpp), the
// terminal's decoder (host/terminal/key_decoder.cpp, which gets these keys as
// a terminal sends them) and the page (web/keys.cpp hands it to page.js).
//
// - Ctrl with a key types the key's ASCII control character, as a terminal
//   sends it: Ctrl with @, A to Z, [, \, ], ^ or _ types 00h to 1Fh (Ctrl-[
//   is Esc's 1Bh). Ctrl-@'s 00h alone would begin an extended key, so Ctrl-@
//   is the extended key 03h (00h 03h), as on the PC; Ctrl-C ends the run as
//   an interrupt. Space and 2 type Ctrl-@ too, and 6 Ctrl-^, as terminals
//   have them (2 and 6 are the keys of @ and ^ on most keyboards).
// - Alt: the Z-100's keyboard has none. Alt with a key types what the key
//   types alone, save the front ends' own Alt keys (kAltKeys), each known by
//   what its key types alone; a front end that has not that action types the
//   key as without Alt. Ctrl and Alt together are left to the keyboard's
//   layout (AltGr types characters that way on many).
// - Shift with a character types the shifted character the layout gives;
//   with a named key, what the key types alone (Shift+Tab is Tab); Shift+F12
//   is the window's own (a recording, as F12 alone is its screenshot).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "host/keys/scan_codes.h"

namespace host::keys {

// What a key does.
enum class Does : uint8_t {
  kTypes,       // types its bytes
  kInterrupt,   // ends the run at once as an interrupt (status 130)
  kFullScreen,  // a front end's own: full screen on and off
  kBack,        // a front end's own: an explorer's region before
  kForward,     // a front end's own: ... and the one after it again
};

struct Typed {
  Does does = Does::kTypes;
  uint8_t count = 0;      // bytes in use
  uint8_t bytes[2] = {};  // a byte, or 0 and a scan code (an extended key)

  constexpr bool operator==(const Typed& other) const {
    return does == other.does && count == other.count && bytes[0] == other.bytes[0] && bytes[1] == other.bytes[1];
  }
};

constexpr Typed byte(uint8_t b) { return {Does::kTypes, 1, {b, 0}}; }
constexpr Typed extended(uint8_t scan) { return {Does::kTypes, 2, {0, scan}}; }

// The keys with a name of their own, by the browser's names for them
// (KeyboardEvent.key): the control keys as their bytes, the cursor and
// function keys as the console's extended keys.
struct NamedKey {
  const char* name;
  Typed typed;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", byte(0x0D)},
    {"Backspace", byte(0x08)},
    {"Tab", byte(0x09)},
    {"Escape", byte(0x1B)},
    {"ArrowUp", extended(scan::kUp)},
    {"ArrowDown", extended(scan::kDown)},
    {"ArrowLeft", extended(scan::kLeft)},
    {"ArrowRight", extended(scan::kRight)},
    {"Home", extended(scan::kHome)},
    {"End", extended(scan::kEnd)},
    {"Insert", extended(scan::kInsert)},
    {"Delete", extended(scan::kDelete)},
    {"PageUp", extended(scan::kPageUp)},
    {"PageDown", extended(scan::kPageDown)},
    {"F1", extended(scan::kF1)},
    {"F2", extended(scan::kF1 + 1)},
    {"F3", extended(scan::kF1 + 2)},
    {"F4", extended(scan::kF1 + 3)},
    {"F5", extended(scan::kF1 + 4)},
    {"F6", extended(scan::kF1 + 5)},
    {"F7", extended(scan::kF1 + 6)},
    {"F8", extended(scan::kF1 + 7)},
    {"F9", extended(scan::kF1 + 8)},
    {"F10", extended(scan::kF1 + 9)},
    {"F11", extended(scan::kF11)},
    {"F12", extended(scan::kF12)},
};

// The named key's bytes, or null.
constexpr const Typed* named_key(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return &k.typed;
  return nullptr;
}

// Ctrl with a key: the key's character (a letter as its capital) and what it
// types.
struct CtrlKey {
  char key;
  Typed typed;
};

namespace detail {
constexpr std::array<CtrlKey, 32> ctrl_keys() {
  std::array<CtrlKey, 32> rows{};
  for (uint8_t code = 0; code < 32; ++code) rows[code] = {char(0x40 + code), byte(code)};
  rows[0].typed = extended(scan::kCtrlAt);
  rows['C' - 0x40].typed = {Does::kInterrupt, 0, {}};
  return rows;
}
}  // namespace detail

// Ctrl with @, A to Z, [, \, ], ^ and _, in that order.
inline constexpr std::array<CtrlKey, 32> kCtrlKeys = detail::ctrl_keys();

// Keys that type another key's row with Ctrl.
struct CtrlAlias {
  char key;
  char as;
};
inline constexpr CtrlAlias kCtrlAliases[] = {{' ', '@'}, {'2', '@'}, {'6', '^'}};

// What Ctrl with the key of character `key` does (a letter in either case),
// or null where Ctrl gives the key nothing of its own.
constexpr const Typed* ctrl_key(char key) {
  if (key >= 'a' && key <= 'z') key = char(key - 'a' + 'A');
  for (const CtrlAlias& a : kCtrlAliases)
    if (key == a.key) key = a.as;
  if (key < 0x40 || key > 0x5F) return nullptr;
  return &kCtrlKeys[std::size_t(key - 0x40)].typed;
}

// The front ends' own Alt keys, by what their keys type alone: Alt+Enter
// full screen, Alt+Left back and Alt+Right forward (as a browser goes back and
// forward).
struct AltKey {
  Typed alone;
  Does does;
};
inline constexpr AltKey kAltKeys[] = {
    {byte(0x0D), Does::kFullScreen},
    {extended(scan::kLeft), Does::kBack},
    {extended(scan::kRight), Does::kForward},
};

// The own action of Alt with the key that types `alone`, or kTypes: it types
// `alone`.
constexpr Does alt_key(const Typed& alone) {
  for (const AltKey& k : kAltKeys)
    if (k.alone == alone) return k.does;
  return Does::kTypes;
}

}  // namespace host::keys
