// SPDX-License-Identifier: MIT
#include "host/window/module/keymap.h"

#include <SDL_keycode.h>

#include "host/keys/key_bytes.h"

namespace host::window {

namespace {

// The cursor and function keys, and the keypad's when Num Lock is off (with
// it on, the keypad types digits as text).
struct Extended {
  int32_t sym;
  uint8_t scan;
  bool keypad;
};
constexpr Extended kExtended[] = {
    {SDLK_UP, scan::kUp, false},         {SDLK_DOWN, scan::kDown, false},
    {SDLK_LEFT, scan::kLeft, false},     {SDLK_RIGHT, scan::kRight, false},
    {SDLK_HOME, scan::kHome, false},     {SDLK_END, scan::kEnd, false},
    {SDLK_PAGEUP, scan::kPageUp, false}, {SDLK_PAGEDOWN, scan::kPageDown, false},
    {SDLK_INSERT, scan::kInsert, false}, {SDLK_DELETE, scan::kDelete, false},
    {SDLK_F1, scan::kF1, false},         {SDLK_F2, scan::kF1 + 1, false},
    {SDLK_F3, scan::kF1 + 2, false},     {SDLK_F4, scan::kF1 + 3, false},
    {SDLK_F5, scan::kF1 + 4, false},     {SDLK_F6, scan::kF1 + 5, false},
    {SDLK_F7, scan::kF1 + 6, false},     {SDLK_F8, scan::kF1 + 7, false},
    {SDLK_F9, scan::kF1 + 8, false},     {SDLK_F10, scan::kF1 + 9, false},
    {SDLK_F11, scan::kF11, false},
    {SDLK_KP_8, scan::kUp, true},        {SDLK_KP_2, scan::kDown, true},
    {SDLK_KP_4, scan::kLeft, true},      {SDLK_KP_6, scan::kRight, true},
    {SDLK_KP_7, scan::kHome, true},      {SDLK_KP_1, scan::kEnd, true},
    {SDLK_KP_9, scan::kPageUp, true},    {SDLK_KP_3, scan::kPageDown, true},
    {SDLK_KP_0, scan::kInsert, true},    {SDLK_KP_PERIOD, scan::kDelete, true},
};

bool is_modifier(int32_t sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// A key's action in the window: an own key of the table, or Ctrl-C.
KeyResult action(keys::Does does) {
  switch (does) {
    case keys::Does::kInterrupt: return {KeyAction::kInterrupt, 0, {}, true};
    case keys::Does::kFullScreen: return {KeyAction::kFullScreen, 0, {}, false};
    case keys::Does::kBack: return {KeyAction::kBack, 0, {}, false};
    case keys::Does::kForward: return {KeyAction::kForward, 0, {}, false};
    case keys::Does::kTypes: break;
  }
  return {};
}

KeyResult typed(const keys::Typed& t) {
  if (t.does != keys::Does::kTypes) return action(t.does);
  return {KeyAction::kBytes, t.count, {t.bytes[0], t.bytes[1]}, true};
}

// The key's character for Ctrl's table: a letter as its capital, the keys of
// the table's other characters as themselves (SDL's key codes are their
// characters), minus with Shift as the key of _. Else 0.
char ctrl_character(int32_t sym, uint16_t mod) {
  if (sym >= SDLK_a && sym <= SDLK_z) return char('A' + (sym - SDLK_a));
  if (sym == SDLK_MINUS) return mod & KMOD_SHIFT ? '_' : 0;
  if (sym > 0 && sym < 0x7F) return char(sym);
  return 0;
}

// What a key types alone (nothing: a character, whose text follows).
KeyResult alone(int32_t sym, uint16_t mod) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return typed(*keys::named_key("Enter"));
    case SDLK_BACKSPACE: return typed(*keys::named_key("Backspace"));
    case SDLK_ESCAPE: return typed(*keys::named_key("Escape"));
    case SDLK_TAB: return typed(*keys::named_key("Tab"));
    default: break;
  }
  for (const Extended& e : kExtended)
    if (e.sym == sym && (!e.keypad || !(mod & KMOD_NUM))) return typed(keys::extended(e.scan));
  return {KeyAction::kNone, 0, {}, true};
}

}  // namespace

KeyResult map_key(int32_t sym, uint16_t mod) {
  const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  if (is_modifier(sym)) return {};
  if (sym == SDLK_F12) return {mod & KMOD_SHIFT ? KeyAction::kRecord : KeyAction::kScreenshot, 0, {}, false};
  const KeyResult plain = alone(sym, mod);
  if (plain.action == KeyAction::kBytes) {
    // The window has every own Alt key of the table.
    if (alt && !ctrl) {
      const keys::Does own = keys::alt_key({keys::Does::kTypes, plain.count, {plain.bytes[0], plain.bytes[1]}});
      if (own != keys::Does::kTypes) return action(own);
    }
    return plain;
  }
  // Ctrl with a character is its control character of the table; Ctrl and
  // Alt together are left alone, as AltGr on many layouts types characters
  // that way.
  if (ctrl && !alt)
    if (const keys::Typed* t = keys::ctrl_key(ctrl_character(sym, mod))) return typed(*t);
  return plain;
}

std::size_t text_bytes(const char* utf8, uint8_t* out, std::size_t room) {
  std::size_t n = 0;
  for (const char* p = utf8; *p && n < room; ++p) {
    const auto b = uint8_t(*p);
    if (b >= 0x20 && b < 0x7F) out[n++] = b;
  }
  return n;
}

}  // namespace host::window
