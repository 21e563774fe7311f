// SPDX-License-Identifier: MIT
#include "platform/z100/console_parser.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The number a digit '0'..'7' names, or -1.
constexpr int colour_digit(uint8_t byte) { return (byte >= '0' && byte <= '7') ? byte - '0' : -1; }

// ESC and a command byte that takes no argument.
bool command(uint8_t byte, ConsoleOp::Kind& kind) {
  // A known byte sets only the kind; the operands keep the zeros that feed() has just stored. An
  // unknown byte leaves the kind as it was.
  switch (byte) {
    case 'E': kind = ConsoleOp::kClear; return true;
    case 'z': kind = ConsoleOp::kReset; return true;
    case 'H': kind = ConsoleOp::kHome; return true;
    case 'A': kind = ConsoleOp::kUp; return true;
    case 'B': kind = ConsoleOp::kDown; return true;
    case 'C': kind = ConsoleOp::kRight; return true;
    case 'D': kind = ConsoleOp::kLeft; return true;
    case 'J': kind = ConsoleOp::kEraseScreen; return true;
    case 'K': kind = ConsoleOp::kEraseLine; return true;
    case 'j': kind = ConsoleOp::kSave; return true;
    case 'k': kind = ConsoleOp::kRestore; return true;
    case 'p': kind = ConsoleOp::kReverseOn; return true;
    case 'q': kind = ConsoleOp::kReverseOff; return true;
    default: return false;  // unknown: swallowed
  }
}

}  // namespace

bool ConsoleParser::feed(uint8_t byte, ConsoleOp& op) {
  // Operands from an earlier operation must not leak into one that has none. The kind is not
  // cleared, so a caller may read it only after a true return.
  op.a = op.b = 0;
  switch (state_) {
    case State::kGround:
      switch (byte) {
        case kEsc: state_ = State::kEscape; return false;
        case '\r': op.kind = ConsoleOp::kCarriageReturn; return true;
        case '\n': op.kind = ConsoleOp::kLineFeed; return true;
        case '\b': op.kind = ConsoleOp::kBackspace; return true;
        case '\t': op.kind = ConsoleOp::kTab; return true;
        case '\a': op.kind = ConsoleOp::kBell; return true;
        default:
          // Other control bytes, DEL and bytes from 80h draw nothing.
          if (byte < 0x20 || byte > 0x7E) return false;
          op.kind = ConsoleOp::kPrint;
          op.a = byte;
          return true;
      }
    case State::kEscape:
      // Ground is set first, so a one-byte command or an unknown byte ends the sequence; only the
      // four commands with arguments choose another state. A second ESC counts as an unknown
      // command: after ESC ESC E, the E is printed.
      state_ = State::kGround;
      switch (byte) {
        case 'Y': state_ = State::kLine; return false;
        case 'm': state_ = State::kForeground; return false;
        case 'x': state_ = State::kModeOn; return false;
        case 'y': state_ = State::kModeOff; return false;
        default: return command(byte, op.kind);
      }
    case State::kModeOn:
    case State::kModeOff:
      // The kind has to be taken from the state before the state goes back to ground. The argument
      // is passed on raw, so a digit 5 arrives as 35h.
      op.kind = state_ == State::kModeOn ? ConsoleOp::kModeOn : ConsoleOp::kModeOff;
      op.a = byte;
      state_ = State::kGround;
      return true;
    case State::kLine:
      line_byte_ = byte;
      state_ = State::kColumn;
      return false;
    case State::kColumn:
      op.kind = ConsoleOp::kAddress;
      op.a = line_byte_;
      op.b = byte;
      state_ = State::kGround;
      return true;
    case State::kForeground:
    case State::kBackground: {
      // Each colour takes effect as its digit arrives; any other byte ends the
      // sequence there (the byte is consumed) with what was set kept.
      const int colour = colour_digit(byte);
      const bool foreground = state_ == State::kForeground;
      // ESC m 2 0 yields two operations: the 2 sets the foreground and moves on to the background
      // state, then the 0 sets the background and returns to ground.
      state_ = colour >= 0 && foreground ? State::kBackground : State::kGround;
      if (colour < 0) return false;
      op.kind = foreground ? ConsoleOp::kForeground : ConsoleOp::kBackground;
      op.a = uint8_t(colour);
      return true;
    }
  }
  return false;
}

}  // namespace platform
