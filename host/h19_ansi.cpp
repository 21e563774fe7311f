// SPDX-License-Identifier: MIT
#include "host/h19_ansi.h"

#include <algorithm>

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Console colour digit (bit 0 blue, bit 1 red, bit 2 green) to ANSI colour
// number (bit 0 red, bit 1 green, bit 2 blue); -1 for a byte that is no digit.
constexpr int ansi_colour(uint8_t digit) {
  if (digit < '0' || digit > '7') return -1;
  const int c = digit - '0';
  return ((c >> 1) & 1) | (((c >> 2) & 1) << 1) | ((c & 1) << 2);
}

void append_number(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

void csi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  append_number(out, n);
  out += final_byte;
}

}  // namespace

void H19Ansi::power_up() {
  state_ = Parse::kGround;
  row_ = column_ = 1;
  saved_row_ = saved_column_ = 1;
  line25_ = false;
}

void H19Ansi::start(int rows, int columns, std::string& out) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  power_up();
  out += "\x1b[0m\x1b[?25h\x1b[?7l";
  set_region(out);
  out += "\x1b[H\x1b[2J";
  term_row_ = term_column_ = 1;
}

void H19Ansi::resize(int rows, int columns, std::string& out) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  set_region(out);
  sync(out);
}

// Rows 1-24 scroll when the terminal has line 25 to spare; else the whole
// screen does. Setting the region homes the cursor.
void H19Ansi::set_region(std::string& out) {
  if (rows_ >= kRows) {
    out += "\x1b[1;";
    append_number(out, kScrollRows);
    out += 'r';
  } else {
    out += "\x1b[r";
  }
  term_row_ = term_column_ = 0;  // homed, on most terminals: move absolutely next
}

void H19Ansi::translate(std::string_view in, std::string& out) {
  for (const char c : in) parse(uint8_t(c), out);
  sync(out);
}

// Parser: the console's grammar. ESC and one command byte; ESC Y, ESC m, ESC x
// and ESC y take their arguments as the next bytes, whatever they are.
void H19Ansi::parse(uint8_t byte, std::string& out) {
  switch (state_) {
    case Parse::kGround:
      switch (byte) {
        case kEsc: state_ = Parse::kEscape; return;
        case '\r': act(Op::kCarriageReturn, 0, 0, out); return;
        case '\n': act(Op::kLineFeed, 0, 0, out); return;
        case '\b': act(Op::kBackspace, 0, 0, out); return;
        case '\t': act(Op::kTab, 0, 0, out); return;
        case '\a': act(Op::kBell, 0, 0, out); return;
        default:
          // Other control bytes, DEL and bytes from 80h draw nothing on the
          // console; they never reach the terminal, where they could act.
          if (byte >= 0x20 && byte <= 0x7E) act(Op::kPrint, byte, 0, out);
          return;
      }
    case Parse::kEscape:
      state_ = Parse::kGround;
      switch (byte) {
        case 'Y': state_ = Parse::kLine; return;
        case 'm': state_ = Parse::kForeground; return;
        case 'x': state_ = Parse::kModeOn; return;
        case 'y': state_ = Parse::kModeOff; return;
        case 'E': act(Op::kClear, 0, 0, out); return;
        case 'z': act(Op::kReset, 0, 0, out); return;
        case 'H': act(Op::kHome, 0, 0, out); return;
        case 'A': act(Op::kUp, 0, 0, out); return;
        case 'B': act(Op::kDown, 0, 0, out); return;
        case 'C': act(Op::kRight, 0, 0, out); return;
        case 'D': act(Op::kLeft, 0, 0, out); return;
        case 'J': act(Op::kEraseScreen, 0, 0, out); return;
        case 'K': act(Op::kEraseLine, 0, 0, out); return;
        case 'j': act(Op::kSave, 0, 0, out); return;
        case 'k': act(Op::kRestore, 0, 0, out); return;
        case 'p': act(Op::kReverseOn, 0, 0, out); return;
        case 'q': act(Op::kReverseOff, 0, 0, out); return;
        default: return;  // unknown: swallowed
      }
    case Parse::kModeOn:
    case Parse::kModeOff: {
      const Op op = state_ == Parse::kModeOn ? Op::kModeOn : Op::kModeOff;
      state_ = Parse::kGround;
      act(op, byte, 0, out);
      return;
    }
    case Parse::kLine:
      line_byte_ = byte;
      state_ = Parse::kColumn;
      return;
    case Parse::kColumn:
      state_ = Parse::kGround;
      act(Op::kAddress, line_byte_, byte, out);
      return;
    case Parse::kForeground:
      // Each colour takes effect as its digit arrives; any other byte ends the
      // sequence there and is consumed.
      state_ = ansi_colour(byte) < 0 ? Parse::kGround : Parse::kBackground;
      if (state_ == Parse::kBackground) act(Op::kForeground, byte, 0, out);
      return;
    case Parse::kBackground:
      state_ = Parse::kGround;
      if (ansi_colour(byte) >= 0) act(Op::kBackground, byte, 0, out);
      return;
  }
}

// State: the console's cursor rules, then what the terminal needs to match.
// Pure motions only move the console cursor; sync() moves the terminal's
// before the next text or erase and at the end of a translation.
void H19Ansi::act(Op op, uint8_t a, uint8_t b, std::string& out) {
  switch (op) {
    case Op::kPrint:
      sync(out);
      out += char(a);
      // Autowrap is off: at the terminal's last column the cursor stays put.
      if (term_column_ < columns_) ++term_column_;
      // No wrap on the console: at column 80 the next character lands on 80 again.
      if (column_ < kColumns) ++column_;
      return;
    case Op::kCarriageReturn:
      column_ = 1;
      return;
    case Op::kLineFeed:
      // Line 25 does not scroll; on line 24 the region (rows 1-24) scrolls. On
      // a terminal of fewer rows the line feed scrolls it as soon as the
      // cursor is on its last row, so the newest lines stay in view.
      if (row_ == kRows) return;
      sync(out);
      out += '\n';
      if (term_row_ < std::min(rows_, kScrollRows)) ++term_row_;
      if (row_ < kScrollRows) ++row_;
      return;
    case Op::kBackspace:
      if (column_ > 1) --column_;
      return;
    case Op::kTab:
      // Stops at columns 1, 9, 17, ...; the last is column 80 itself. Moved
      // explicitly, whatever tab stops the user's terminal has.
      column_ = std::min(((column_ - 1) / 8 + 1) * 8 + 1, kColumns);
      return;
    case Op::kBell:
      out += '\a';
      return;
    case Op::kClear:
      out += "\x1b[H\x1b[2J";
      row_ = column_ = term_row_ = term_column_ = 1;
      return;
    case Op::kReset:
      // Power-up: colours 7 on 0, reverse off, cursor shown, line 25 off,
      // screen cleared, cursor home.
      out += "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
      power_up();
      term_row_ = term_column_ = 1;
      return;
    case Op::kHome:
      row_ = column_ = 1;
      return;
    // Vertical motion never enters or leaves line 25.
    case Op::kUp:
      if (row_ > 1 && row_ <= kScrollRows) --row_;
      return;
    case Op::kDown:
      if (row_ < kScrollRows) ++row_;
      return;
    case Op::kRight:
      if (column_ < kColumns) ++column_;
      return;
    case Op::kLeft:
      if (column_ > 1) --column_;
      return;
    case Op::kEraseScreen:
      // The rest of the line and the rows below it down to line 24; on line 25
      // the rest of line 25 only. Where the terminal shows line 25 apart, the
      // rows below are erased by deleting lines inside the region, which
      // leaves line 25 alone.
      sync(out);
      if (row_ == kRows || (rows_ >= kRows && row_ == kScrollRows)) {
        out += "\x1b[K";
      } else if (rows_ >= kRows) {
        out += "\x1b[K";
        move_to(row_ + 1, 1, out);
        csi(out, kScrollRows - row_, 'M');
        term_row_ = term_column_ = 0;  // terminals differ on where this leaves the cursor
      } else {
        out += "\x1b[J";
      }
      return;
    case Op::kEraseLine:
      sync(out);
      out += "\x1b[K";
      return;
    case Op::kSave:
      saved_row_ = row_;
      saved_column_ = column_;
      return;
    case Op::kRestore:
      // A position saved on line 25 comes back as line 24 once line 25 is off.
      row_ = std::min(saved_row_, last_row());
      column_ = saved_column_;
      return;
    case Op::kReverseOn:
      out += "\x1b[7m";
      return;
    case Op::kReverseOff:
      out += "\x1b[27m";
      return;
    case Op::kModeOn:
    case Op::kModeOff: {
      const bool on = op == Op::kModeOn;
      if (a == '1') {
        line25_ = on;
        if (!on && row_ == kRows) row_ = kScrollRows;
      } else if (a == '5') {
        out += on ? "\x1b[?25l" : "\x1b[?25h";  // mode 5 on: cursor off
      }
      return;  // other modes change nothing the terminal shows
    }
    case Op::kAddress: {
      // Each byte is its number + 31. A coordinate out of range (line 25 while
      // it is off included) leaves that coordinate as it was.
      const int line = int(a) - 31, col = int(b) - 31;
      if (line >= 1 && line <= last_row()) row_ = line;
      if (col >= 1 && col <= kColumns) column_ = col;
      return;
    }
    case Op::kForeground:
      csi(out, 30 + ansi_colour(a), 'm');
      return;
    case Op::kBackground:
      csi(out, 40 + ansi_colour(a), 'm');
      return;
  }
}

void H19Ansi::sync(std::string& out) { move_to(target_row(), target_column(), out); }

void H19Ansi::move_to(int row, int column, std::string& out) {
  if (row == term_row_ && column == term_column_) return;
  if (row == term_row_) {
    if (column == 1) {
      out += '\r';
    } else if (column == term_column_ - 1) {
      out += '\b';
    } else if (column == term_column_ + 1) {
      out += "\x1b[C";
    } else {
      csi(out, column, 'G');
    }
  } else if (column == term_column_ && row == term_row_ - 1 && term_row_ <= kScrollRows) {
    out += "\x1b[A";  // inside rows 1-24: up and down stop at the region's edges
  } else if (column == term_column_ && row == term_row_ + 1 && row <= kScrollRows) {
    out += "\x1b[B";
  } else if (row == 1 && column == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
  }
  term_row_ = row;
  term_column_ = column;
}

}  // namespace host
