// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>

#include "host/window/module/keymap.h"

namespace {

using host::window::KeyAction;

struct KeyCase {
  const char* name;
  int32_t sym;
  uint16_t mod;
  KeyAction action;
  std::string bytes;
  bool is_key;
};

TEST(WindowKeymap, KeysWithoutTextBecomeConsoleKeys) {
  using std::string;
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, KeyAction::kBytes, "\r", true},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, KeyAction::kBytes, "\r", true},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, KeyAction::kBytes, "\b", true},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, KeyAction::kBytes, "\x1b", true},
      {"Tab", SDLK_TAB, KMOD_LSHIFT, KeyAction::kBytes, "\t", true},
      {"Up", SDLK_UP, KMOD_NONE, KeyAction::kBytes, string("\0\x48", 2), true},
      {"Down", SDLK_DOWN, KMOD_NONE, KeyAction::kBytes, string("\0\x50", 2), true},
      {"Left", SDLK_LEFT, KMOD_NONE, KeyAction::kBytes, string("\0\x4b", 2), true},
      {"Right", SDLK_RIGHT, KMOD_NONE, KeyAction::kBytes, string("\0\x4d", 2), true},
      {"Home", SDLK_HOME, KMOD_NONE, KeyAction::kBytes, string("\0\x47", 2), true},
      {"End", SDLK_END, KMOD_NONE, KeyAction::kBytes, string("\0\x4f", 2), true},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, KeyAction::kBytes, string("\0\x49", 2), true},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, KeyAction::kBytes, string("\0\x51", 2), true},
      {"Ins", SDLK_INSERT, KMOD_NONE, KeyAction::kBytes, string("\0\x52", 2), true},
      {"Del", SDLK_DELETE, KMOD_NONE, KeyAction::kBytes, string("\0\x53", 2), true},
      {"F1", SDLK_F1, KMOD_NONE, KeyAction::kBytes, string("\0\x3b", 2), true},
      {"F5", SDLK_F5, KMOD_NONE, KeyAction::kBytes, string("\0\x3f", 2), true},
      {"F10", SDLK_F10, KMOD_NONE, KeyAction::kBytes, string("\0\x44", 2), true},
      {"F11", SDLK_F11, KMOD_NONE, KeyAction::kBytes, string("\0\x85", 2), true},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, KeyAction::kBytes, string("\0\x48", 2), true},
      {"keypad . , Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, KeyAction::kBytes, string("\0\x53", 2), true},
      {"keypad 8, Num Lock on: its text", SDLK_KP_8, KMOD_NUM, KeyAction::kNone, "", true},
      {"Ctrl-A", SDLK_a, KMOD_LCTRL, KeyAction::kBytes, "\x01", true},
      {"Ctrl-Z", SDLK_z, KMOD_RCTRL, KeyAction::kBytes, "\x1a", true},
      {"Ctrl-Space", SDLK_SPACE, KMOD_LCTRL, KeyAction::kBytes, string("\0\x03", 2), true},
      {"Ctrl-C interrupts", SDLK_c, KMOD_LCTRL, KeyAction::kInterrupt, "", true},
      {"Ctrl-Alt-Q is AltGr's: its text", SDLK_q, KMOD_LCTRL | KMOD_LALT, KeyAction::kNone, "", true},
      {"a: its text", SDLK_a, KMOD_NONE, KeyAction::kNone, "", true},
      {"shifted 1: its text", SDLK_1, KMOD_LSHIFT, KeyAction::kNone, "", true},
      {"F12", SDLK_F12, KMOD_NONE, KeyAction::kScreenshot, "", false},
      {"Shift+F12", SDLK_F12, KMOD_LSHIFT, KeyAction::kRecord, "", false},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, KeyAction::kFullScreen, "", false},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, KeyAction::kNone, "", false},
      {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, KeyAction::kNone, "", false},
      {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, KeyAction::kNone, "", false},
  };
  for (const KeyCase& c : cases) {
    const host::window::KeyResult k = host::window::map_key(c.sym, c.mod);
    EXPECT_EQ(k.action, c.action) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.bytes), k.count), c.bytes) << c.name;
    EXPECT_EQ(k.is_key, c.is_key) << c.name;
  }
}

TEST(WindowKeymap, TextIsTypedAsPrintableAscii) {
  const struct {
    const char* text;
    std::size_t room;
    std::string bytes;
  } cases[] = {
      {"a", 8, "a"},
      {"A!", 8, "A!"},       // shifted characters as typed
      {"~", 8, "~"},         // composed with a dead key
      {" ", 8, " "},
      {"\xc3\xa9", 8, ""},   // U+00E9: no such key on the Z-100
      {"x\xe2\x82\xacy", 8, "xy"},
      {"abcdef", 3, "abc"},  // never past the room given
  };
  for (const auto& c : cases) {
    uint8_t out[8] = {};
    const std::size_t n = host::window::text_bytes(c.text, out, c.room);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), c.bytes) << c.text;
  }
}

}  // namespace
