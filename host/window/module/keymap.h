// SPDX-License-Identifier: MIT
// The window's keyboard as console keys. Characters arrive as text input (so
// shifted and composed characters are what the user typed); a key that went
// down is looked at only for what has no text: Enter, Backspace, Esc, Tab,
// the cursor and function keys, Ctrl with a character, and the window's own
// keys, as the keys' table says (host/keys/key_bytes.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace host::window {

enum class KeyAction : uint8_t {
  kNone,        // nothing to send (a character key: its text follows as text input)
  kBytes,       // send `bytes`
  kInterrupt,   // Ctrl-C: end the run as an interrupt
  kScreenshot,  // F12
  kRecord,      // Shift+F12: a recording started or ended
  kFullScreen,  // Alt+Enter
  kBack,        // Alt+Left: an explorer's region before
  kForward,     // Alt+Right: ... and after, again
};

struct KeyResult {
  KeyAction action = KeyAction::kNone;
  uint8_t count = 0;     // bytes in use
  uint8_t bytes[2] = {};  // a control byte, or 0 and a scan code
  bool is_key = false;   // a key press (not a lone modifier, nor the window's own keys)
};

// A key that went down: `sym` is its key code, `mod` the modifiers held.
KeyResult map_key(int32_t sym, uint16_t mod);

// The console bytes of a text input event (UTF-8): printable ASCII as it
// stands; characters the Z-100 keyboard cannot type (beyond ASCII) are
// dropped. Writes at most `room` bytes, returns how many.
std::size_t text_bytes(const char* utf8, uint8_t* out, std::size_t room);

}  // namespace host::window
