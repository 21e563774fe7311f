// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <string_view>

#include "host/keys/key_bytes.h"
#include "host/window/module/keymap.h"

namespace {

using host::window::KeyAction;

// Checks how window key codes and modifiers become an action and console bytes, and how typed text
// becomes bytes. The first test lists its expectations by hand; the next two sweep the tables in
// host::keys, so the window's mapping and those tables cannot drift apart unnoticed. A sweep turns
// a table entry into a KeyCase through expected, finding key codes for named keys with named_sym,
// and expect_key then runs map_key and compares. Text takes a separate path, through text_bytes,
// and has its own table.
struct KeyCase {
  const char* name;
  int32_t sym;
  uint16_t mod;
  KeyAction action;
  // A std::string because console codes may hold a zero byte; it stays empty for an action that
  // carries no bytes.
  std::string bytes;
  // True also for a key that is left to its text, such as a plain a with kNone; false for a lone
  // modifier and for keys the window acts on itself, such as F12.
  bool is_key;
};

// Uses EXPECT throughout, so one wrong row is reported by name and the rows after it still run.
void expect_key(const KeyCase& c) {
  const host::window::KeyResult k = host::window::map_key(c.sym, c.mod);
  EXPECT_EQ(k.action, c.action) << c.name;
  // Built from the count, not up to a zero: Up must give exactly two bytes, 0x00 0x48. An empty
  // expectation thus also demands a count of 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.bytes), k.count), c.bytes) << c.name;
  EXPECT_EQ(k.is_key, c.is_key) << c.name;
}

TEST(WindowKeymap, KeysWithoutTextBecomeConsoleKeys) {
  using std::string;
  // Codes that begin with a zero byte need the explicit length 2, since a string made from the
  // bare literal would end at that zero and be empty. Several rows come in pairs that differ in
  // modifiers alone, such as keypad 8 with and without Num Lock, or Ctrl and minus with and
  // without Shift.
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
      {"Ctrl-[", SDLK_LEFTBRACKET, KMOD_LCTRL, KeyAction::kBytes, "\x1b", true},
      {"Ctrl-_ (Shift and minus)", SDLK_MINUS, KMOD_LCTRL | KMOD_LSHIFT, KeyAction::kBytes, "\x1f", true},
      {"Ctrl and minus: its text", SDLK_MINUS, KMOD_LCTRL, KeyAction::kNone, "", true},
      {"Alt+A: its text", SDLK_a, KMOD_LALT, KeyAction::kNone, "", true},
      {"Alt+F1", SDLK_F1, KMOD_LALT, KeyAction::kBytes, string("\0\x3b", 2), true},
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
  for (const KeyCase& c : cases) expect_key(c);
}

using host::keys::Does;
using host::keys::Typed;

// What map_key gives for a key that types `typed`, as the keys' table says.
KeyCase expected(const char* name, int32_t sym, uint16_t mod, const Typed& typed) {
  // No default, so a compiler that warns of unhandled enumerators can point here when Does gains
  // one.
  switch (typed.does) {
    case Does::kTypes:
      return {name, sym, mod, KeyAction::kBytes, std::string(reinterpret_cast<const char*>(typed.bytes), typed.count), true};
    // Sends no bytes yet still counts as a key, unlike the window actions below.
    case Does::kInterrupt: return {name, sym, mod, KeyAction::kInterrupt, "", true};
    case Does::kFullScreen: return {name, sym, mod, KeyAction::kFullScreen, "", false};
    case Does::kBack: return {name, sym, mod, KeyAction::kBack, "", false};
    case Does::kForward: return {name, sym, mod, KeyAction::kForward, "", false};
  }
  return {};
}

// The window's keys of the table's named keys.
int32_t named_sym(std::string_view name) {
  const struct {
    const char* name;
    int32_t sym;
  } syms[] = {
      {"Enter", SDLK_RETURN},   {"Backspace", SDLK_BACKSPACE}, {"Tab", SDLK_TAB},     {"Escape", SDLK_ESCAPE},
      {"ArrowUp", SDLK_UP},     {"ArrowDown", SDLK_DOWN},      {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
      {"Home", SDLK_HOME},      {"End", SDLK_END},             {"Insert", SDLK_INSERT}, {"Delete", SDLK_DELETE},
      {"PageUp", SDLK_PAGEUP},  {"PageDown", SDLK_PAGEDOWN},   {"F1", SDLK_F1},       {"F2", SDLK_F2},
      {"F3", SDLK_F3},          {"F4", SDLK_F4},               {"F5", SDLK_F5},       {"F6", SDLK_F6},
      {"F7", SDLK_F7},          {"F8", SDLK_F8},               {"F9", SDLK_F9},       {"F10", SDLK_F10},
      {"F11", SDLK_F11},        {"F12", SDLK_F12},
  };
  for (const auto& s : syms)
    if (name == s.name) return s.sym;
  // Stands for a name not in the list; the caller asserts against it before using the result.
  return SDLK_UNKNOWN;
}

// Every row of Ctrl's table, by the window's keys that type it (SDL's key
// code of a character is the character; on the layout SDL reports keys by,
// @, ^ and _ are Shift with 2, 6 and minus), and the table's other keys.
TEST(WindowKeymap, EveryCtrlKeyTypesWhatTheKeysTableSays) {
  for (const host::keys::CtrlKey& row : host::keys::kCtrlKeys) {
    const std::string name = std::string("Ctrl-") + row.key;
    // Letters are upper case in the table but small in SDL's codes: C gives 'C' - 'A' + SDLK_a,
    // which is SDLK_c. Other characters pass through unchanged.
    const int32_t sym = row.key >= 'A' && row.key <= 'Z' ? row.key - 'A' + SDLK_a : row.key;
    expect_key(expected(name.c_str(), sym, KMOD_LCTRL, row.typed));
    // Adding Shift must change nothing. The right Ctrl stands in for the left one here, so both
    // sides are tried on every row.
    expect_key(expected((name + " with Shift").c_str(), sym, KMOD_RCTRL | KMOD_LSHIFT, row.typed));
    const struct {
      char key;
      int32_t sym;
    } shifted[] = {{'@', SDLK_2}, {'^', SDLK_6}, {'_', SDLK_MINUS}};
    // These rows are tried a second time by the key that carries them: Ctrl-_ went in above as the
    // character itself, and now as minus with Ctrl and Shift.
    for (const auto& s : shifted)
      if (row.key == s.key) expect_key(expected((name + " as Shift and its key").c_str(), s.sym, KMOD_LCTRL | KMOD_RSHIFT, row.typed));
  }
  for (const host::keys::CtrlAlias& a : host::keys::kCtrlAliases) {
    const std::string name = std::string("Ctrl-") + a.key + " as Ctrl-" + a.as;
    // An alias must act just as the row it names does. The dereference relies on ctrl_key finding
    // that row.
    expect_key(expected(name.c_str(), a.key, KMOD_LCTRL, *host::keys::ctrl_key(a.as)));
  }
}

// Alt with any key types what the key types alone, but the table's own Alt
// keys, which the window has every one of.
TEST(WindowKeymap, EveryAltKeyIsTheKeyAloneOrTheWindowsOwn) {
  // The printable characters, space to ~. Delete, 0x7F, is left to the named keys below.
  for (char c = 0x20; c < 0x7F; ++c) {
    if (c >= 'A' && c <= 'Z') continue;  // (SDL's key codes of letters are small)
    const std::string name = std::string("Alt+") + c;
    // The expectation is map_key's own answer without Alt, so this loop proves that Alt makes no
    // difference, not that the answer itself is right; the other tests pin that down.
    const host::window::KeyResult alone = host::window::map_key(c, KMOD_NONE);
    expect_key({name.c_str(), c, KMOD_LALT, alone.action,
                std::string(reinterpret_cast<const char*>(alone.bytes), alone.count), alone.is_key});
  }
  for (const host::keys::NamedKey& key : host::keys::kNamedKeys) {
    const int32_t sym = named_sym(key.name);
    // Stops the whole test, as the checks below would mean nothing with an unknown key code.
    ASSERT_NE(sym, SDLK_UNKNOWN) << key.name << ": the window's key is not in this test";
    const std::string name = std::string("Alt+") + key.name;
    // Any answer but kTypes means that the table gives this Alt combination an action of its own.
    if (const Does own = host::keys::alt_key(key.typed); own != Does::kTypes) {
      // A Typed made up with no bytes is enough, because expected reads them only for kTypes.
      expect_key(expected(name.c_str(), sym, KMOD_RALT, {own, 0, {}}));
    } else if (sym == SDLK_F12) {
      expect_key({name.c_str(), sym, KMOD_LALT, KeyAction::kScreenshot, "", false});  // F12's own, as alone
    } else {
      expect_key(expected(name.c_str(), sym, KMOD_LALT, key.typed));
      // The key without Alt is held to the same entry, which ties the plain named keys to the
      // table too.
      expect_key(expected(key.name, sym, KMOD_NONE, key.typed));
    }
  }
}

TEST(WindowKeymap, TextIsTypedAsPrintableAscii) {
  const struct {
    const char* text;
    // Passed apart from the buffer's real size, so that a limit of 3 can be tried in a buffer of
    // 8. No row may ask for more than 8.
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
    // The count returned decides how much of out is compared. In the row with the three-byte
    // character between x and y, all three bytes are dropped and n is 2.
    const std::size_t n = host::window::text_bytes(c.text, out, c.room);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), c.bytes) << c.text;
  }
}

}  // namespace
