// SPDX-License-Identifier: MIT
#include "platform/z100/console.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The three planes and the console colour bit each one holds.
constexpr Plane kPlanes[] = {kBlue, kRed, kGreen};
constexpr uint8_t colour_bit(Plane p) { return uint8_t(1u << p); }  // blue 1, red 2, green 4

// A whole byte of a plane in one colour: FFh where the colour has the plane's bit.
constexpr uint8_t fill_byte(uint8_t colour, Plane p) { return (colour & colour_bit(p)) ? 0xFF : 0x00; }

// Offset of raster line 0 of the cell at row, column (both from 1).
constexpr std::size_t cell_offset(int row, int column) {
  return std::size_t(row - 1) * kRowStride + std::size_t(column - 1);
}

// The number a digit '0'..'7' names, or -1.
constexpr int colour_digit(uint8_t byte) { return (byte >= '0' && byte <= '7') ? byte - '0' : -1; }

// CRT controller R6: displayed character rows.
constexpr std::size_t kR6 = 6;
constexpr uint8_t kRows24 = 0x18, kRows25 = 0x19;

}  // namespace

void Console::reset() { power_up(); }

void Console::power_up() {
  fg_ = 7;
  bg_ = 0;
  reverse_ = false;
  cursor_shown_ = true;
  line25_ = false;
  saved_row_ = saved_column_ = 1;
  seq_len_ = 0;
  crtc_.reset();  // console rows and timing, display start 0
  clear_screen();
}

void Console::write(uint8_t byte) {
  if (seq_len_ > 0) {
    escape(byte);
    return;
  }
  switch (byte) {
    case kEsc:
      seq_[0] = byte;
      seq_len_ = 1;
      return;
    case '\r':
      column_ = 1;
      return;
    case '\n':
      line_feed();
      return;
    case '\b':
      if (column_ > 1) --column_;
      return;
    case '\t':
      // Tab stops at columns 1, 9, 17, ...; the last one is column 80 itself.
      column_ = std::min(((column_ - 1) / 8 + 1) * 8 + 1, kColumns);
      return;
    default:
      // BEL and the other control characters leave the screen alone.
      if (byte >= 0x20 && byte <= 0x7E) put_glyph(byte);
      return;
  }
}

void Console::put_glyph(uint8_t ch) {
  draw_cell(row_, column_, ch);
  // No wrap: at column 80 the next character lands on column 80 again.
  if (column_ < kColumns) ++column_;
}

void Console::draw_cell(int row, int column, uint8_t ch) {
  const std::array<uint8_t, 8>& g = glyph(ch);
  const uint8_t fg = reverse_ ? bg_ : fg_;
  const uint8_t bg = reverse_ ? fg_ : bg_;
  const std::size_t base = cell_offset(row, column);
  for (const Plane p : kPlanes) {
    uint8_t* const cell = video_.change(p, base, 8 * kBytesPerLine + 1);
    const uint8_t on = fill_byte(fg, p), off = fill_byte(bg, p);
    for (std::size_t line = 0; line < 8; ++line)
      cell[line * kBytesPerLine] = uint8_t((g[line] & on) | (~g[line] & off));
    cell[8 * kBytesPerLine] = off;  // the cell's ninth line is blank
  }
  text_[row - 1][column - 1] = char(ch);
  colours_[row - 1][column - 1] = uint8_t(fg | bg << 4);
}

void Console::clear_cells(int row, int from_column, int to_column) {
  if (from_column > to_column) return;
  const std::size_t base = cell_offset(row, from_column);
  const std::size_t width = std::size_t(to_column - from_column + 1);
  for (const Plane p : kPlanes) {
    const uint8_t off = fill_byte(bg_, p);
    for (std::size_t line = 0; line < std::size_t(kLinesPerCell); ++line)
      video_.fill(p, base + line * kBytesPerLine, width, off);
  }
  std::fill(&text_[row - 1][from_column - 1], &text_[row - 1][to_column - 1] + 1, ' ');
  std::fill(&colours_[row - 1][from_column - 1], &colours_[row - 1][to_column - 1] + 1, blank_colours());
}

// Whole character rows: all 16 lines of each 2048-byte group, shown or not.
void Console::clear_rows(int from_row, int to_row) {
  if (from_row > to_row) return;
  const std::size_t base = cell_offset(from_row, 1);
  const std::size_t size = std::size_t(to_row - from_row + 1) * kRowStride;
  for (const Plane p : kPlanes) video_.fill(p, base, size, fill_byte(bg_, p));
  for (int r = from_row; r <= to_row; ++r) {
    text_[r - 1].fill(' ');
    colours_[r - 1].fill(blank_colours());
  }
}

void Console::clear_screen() {
  // All of plane memory, so nothing of an earlier picture survives anywhere.
  for (const Plane p : kPlanes) video_.fill(p, 0, kPlaneSize, fill_byte(bg_, p));
  for (auto& line : text_) line.fill(' ');
  for (auto& line : colours_) line.fill(blank_colours());
  row_ = column_ = 1;
  video_.cleared();
}

void Console::line_feed() {
  if (row_ == kRows) return;  // line 25 does not scroll
  if (row_ == kScrollRows)
    scroll_up();
  else
    ++row_;
}

// Rows 2-24 move up one by moving plane memory, so the display start stays 0
// and offset 0 remains the top-left pixel; row 25 is not touched.
void Console::scroll_up() {
  const std::size_t moved = std::size_t(kScrollRows - 1) * kRowStride;
  for (const Plane p : kPlanes) video_.move(p, 0, kRowStride, moved);
  std::copy(&text_[1], &text_[kScrollRows], &text_[0]);
  std::copy(&colours_[1], &colours_[kScrollRows], &colours_[0]);
  clear_rows(kScrollRows, kScrollRows);
}

// One byte of an escape sequence; seq_[0] is ESC.
void Console::escape(uint8_t byte) {
  if (seq_len_ == 1) {
    switch (byte) {
      case 'Y':  // line, column
      case 'm':  // foreground, background
      case 'x':  // mode
      case 'y':
        seq_[1] = byte;
        seq_len_ = 2;
        return;
      default:
        seq_len_ = 0;
        command(byte);
        return;
    }
  }
  const uint8_t cmd = seq_[1];
  switch (cmd) {
    case 'x':
    case 'y':
      seq_len_ = 0;
      set_mode(byte, cmd == 'x');
      return;
    case 'Y':
      if (seq_len_ == 2) {
        seq_[2] = byte;
        seq_len_ = 3;
        return;
      }
      seq_len_ = 0;
      address(seq_[2], byte);
      return;
    case 'm': {
      // Each colour takes effect as its digit arrives; anything but '0'..'7'
      // ends the sequence there (the byte is consumed) with that colour kept.
      const int colour = colour_digit(byte);
      if (colour < 0) {
        seq_len_ = 0;
        return;
      }
      if (seq_len_ == 2) {
        fg_ = uint8_t(colour);
        seq_len_ = 3;
        return;
      }
      bg_ = uint8_t(colour);
      seq_len_ = 0;
      return;
    }
    default:
      seq_len_ = 0;
      return;
  }
}

// A sequence of ESC and one command byte. Unknown commands are swallowed.
void Console::command(uint8_t byte) {
  switch (byte) {
    case 'E':  // clear screen, cursor home
      if (before_clear_) before_clear_();
      clear_screen();
      return;
    case 'z':  // back to power-up
      if (before_clear_) before_clear_();
      power_up();
      return;
    case 'H':
      row_ = column_ = 1;
      return;
    // Vertical motion never enters or leaves line 25: from there only ESC Y,
    // ESC H, ESC k, ESC E or ESC z take the cursor away.
    case 'A':
      if (row_ > 1 && row_ <= kScrollRows) --row_;
      return;
    case 'B':
      if (row_ < kScrollRows) ++row_;
      return;
    case 'C':
      if (column_ < kColumns) ++column_;
      return;
    case 'D':
      if (column_ > 1) --column_;
      return;
    case 'J':
      erase_to_end_of_screen();
      return;
    case 'K':
      clear_cells(row_, column_, kColumns);
      return;
    case 'j':
      saved_row_ = row_;
      saved_column_ = column_;
      return;
    case 'k':
      // A position saved on line 25 comes back as line 24 once line 25 is off.
      row_ = std::min(saved_row_, last_row());
      column_ = saved_column_;
      return;
    case 'p':
      reverse_ = true;
      return;
    case 'q':
      reverse_ = false;
      return;
    default:
      return;
  }
}

// ESC Y: each byte is its number + 31 (20h is line or column 1). A coordinate
// out of range (line 25 while it is off included) leaves that coordinate of
// the cursor as it was; the other one still moves.
void Console::address(uint8_t line_byte, uint8_t column_byte) {
  const int line = int(line_byte) - 31, column = int(column_byte) - 31;
  if (line >= 1 && line <= last_row()) row_ = line;
  if (column >= 1 && column <= kColumns) column_ = column;
}

void Console::set_mode(uint8_t digit, bool on) {
  switch (digit) {
    case '1':  // line 25: the controller shows 25 rows instead of 24
      line25_ = on;
      crtc_.set_reg(kR6, on ? kRows25 : kRows24);
      if (!on && row_ == kRows) row_ = kScrollRows;
      return;
    case '5':  // cursor off
      cursor_shown_ = !on;
      return;
    default:  // the other modes change nothing that is drawn
      return;
  }
}

// ESC J: the rest of the cursor's line and every line below it down to line 24.
// On line 25 it erases the rest of line 25 only, as line 25 stands apart.
void Console::erase_to_end_of_screen() {
  clear_cells(row_, column_, kColumns);
  if (row_ < kScrollRows) clear_rows(row_ + 1, kScrollRows);
}

}  // namespace platform
