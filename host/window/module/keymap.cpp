// SPDX-License-Identifier: MIT
#include "host/window/module/keymap.h"

#include <SDL_keycode.h>

#include "host/keys/scan_codes.h"

namespace host::window {

namespace {

KeyResult bytes(uint8_t a) { return {KeyAction::kBytes, 1, {a, 0}, true}; }
KeyResult extended(uint8_t scan) { return {KeyAction::kBytes, 2, {0, scan}, true}; }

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

}  // namespace

KeyResult map_key(int32_t sym, uint16_t mod) {
  const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  if (is_modifier(sym)) return {};
  if (sym == SDLK_F12) return {mod & KMOD_SHIFT ? KeyAction::kRecord : KeyAction::kScreenshot, 0, {}, false};
  // As a browser goes back and forward.
  if (alt && !ctrl && sym == SDLK_LEFT) return {KeyAction::kBack, 0, {}, false};
  if (alt && !ctrl && sym == SDLK_RIGHT) return {KeyAction::kForward, 0, {}, false};
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return {KeyAction::kFullScreen, 0, {}, false};
      return bytes(0x0D);
    case SDLK_BACKSPACE: return bytes(0x08);
    case SDLK_ESCAPE: return bytes(0x1B);
    case SDLK_TAB: return bytes(0x09);
    default: break;
  }
  for (const Extended& e : kExtended)
    if (e.sym == sym && (!e.keypad || !(mod & KMOD_NUM))) return extended(e.scan);
  // Ctrl with a letter is its control byte; Ctrl and Alt together are left
  // alone, as AltGr on many layouts types characters that way.
  if (ctrl && !alt) {
    if (sym == SDLK_c) return {KeyAction::kInterrupt, 0, {}, true};
    if (sym >= SDLK_a && sym <= SDLK_z) return bytes(uint8_t(sym - SDLK_a + 1));
    if (sym == SDLK_SPACE || sym == SDLK_2) return extended(scan::kCtrlAt);
  }
  return {KeyAction::kNone, 0, {}, true};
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
