// SPDX-License-Identifier: MIT
// The console's language, bytes to operations: printable characters, the
// controls CR, LF, BS, TAB and BEL, and the escape sequences (ESC and one
// command byte; ESC Y, ESC m, ESC x and ESC y take their arguments as the next
// bytes, whatever they are). The parser keeps its place between bytes, so a
// sequence may arrive split anywhere.
#pragma once
#include <cstdint>

namespace platform {

struct ConsoleOp {
  enum Kind : uint8_t {
    kPrint,           // a: the character, 20h..7Eh
    kCarriageReturn,  // CR
    kLineFeed,        // LF
    kBackspace,       // BS
    kTab,             // TAB
    kBell,            // BEL
    kClear,           // ESC E: clear the screen, cursor home
    kReset,           // ESC z: back to power-up
    kHome,            // ESC H
    kUp,              // ESC A
    kDown,            // ESC B
    kRight,           // ESC C
    kLeft,            // ESC D
    kEraseScreen,     // ESC J: to the end of the screen
    kEraseLine,       // ESC K: to the end of the line
    kSave,            // ESC j: save the cursor's place
    kRestore,         // ESC k: back to the saved place
    kReverseOn,       // ESC p
    kReverseOff,      // ESC q
    kModeOn,          // ESC x: a, the mode's byte
    kModeOff,         // ESC y: a, the mode's byte
    kAddress,         // ESC Y: a, b, the line and column bytes (number + 31)
    kForeground,      // ESC m, first digit: a, the colour 0..7
    kBackground,      // ESC m, second digit: a, the colour 0..7
  };
  Kind kind;
  uint8_t a = 0, b = 0;
};

class ConsoleParser {
 public:
  // Takes one byte; true when it completes an operation, stored in `op`.
  // Bytes that are no operation (other controls, DEL, bytes from 80h, unknown
  // sequences, ESC m's ending non-digit) complete none.
  bool feed(uint8_t byte, ConsoleOp& op);
  // Idle again, as at power-up: a sequence cut off is forgotten.
  void reset() { state_ = State::kGround; }

 private:
  enum class State : uint8_t { kGround, kEscape, kModeOn, kModeOff, kLine, kColumn, kForeground, kBackground };
  State state_ = State::kGround;
  uint8_t line_byte_ = 0;  // ESC Y's first argument
};

}  // namespace platform
