// SPDX-License-Identifier: MIT
#include "platform/z100/console.h"

#include <algorithm>
#include <cstring>

#include "platform/font.h"

namespace platform {

namespace {

// The three planes and the console colour bit each one holds.
constexpr Plane kPlanes[] = {kBlue, kRed, kGreen};
constexpr uint8_t colour_bit(Plane p) { return uint8_t(1u << p); }  // blue 1, red 2, green 4

// A whole byte of a plane in one colour: FFh where the colour has the plane's bit.
constexpr uint8_t fill_byte(uint8_t colour, Plane p) { return (colour & colour_bit(p)) ? 0xFF : 0x00; }

// Offset of raster line 0 of the cell at row, column (both from 1).
constexpr std::size_t cell_offset(int row, int column) {
  return std::size_t(row - 1) * kRowStride + std::size_t(column - 1);
}

// CRT controller R6: displayed character rows.
constexpr std::size_t kR6 = 6;
constexpr uint8_t kRows24 = 0x18, kRows25 = 0x19;

}  // namespace

static_assert(ConsoleChanges::kRows == Console::kRows && ConsoleChanges::kColumns == Console::kColumns);

void Console::reset() {
  parser_.reset();
  power_up();
  changes_ = {};
}

void Console::power_up() {
  fg_ = 7;
  bg_ = 0;
  reverse_ = false;
  cursor_shown_ = true;
  line25_ = false;
  saved_row_ = saved_column_ = 1;
  crtc_.reset();  // console rows and timing, display start 0
  clear_screen();
}

// The cursor's place and modes before and after, compared, make the reports
// of them; the cells report themselves where they are drawn or erased.
void Console::act(const ConsoleOp& op) {
  const int row = row_, column = column_;
  const bool shown = cursor_shown_, line25 = line25_;
  act_on_screen(op);
  if (row_ != row || column_ != column) changes_.cursor_moved = true;
  if (cursor_shown_ != shown) changes_.cursor_mode = true;
  if (line25_ != line25) {
    changes_.line25 = true;
    changes_.changed_row(kRows);  // shown or hidden whole
  }
}

void Console::act_on_screen(const ConsoleOp& op) {
  switch (op.kind) {
    case ConsoleOp::kPrint:
      put_glyph(op.a);
      return;
    case ConsoleOp::kCarriageReturn:
      column_ = 1;
      return;
    case ConsoleOp::kLineFeed:
      line_feed();
      return;
    case ConsoleOp::kBackspace:
      if (column_ > 1) --column_;
      return;
    case ConsoleOp::kTab:
      // Tab stops at columns 1, 9, 17, ...; the last one is column 80 itself.
      column_ = std::min(((column_ - 1) / 8 + 1) * 8 + 1, kColumns);
      return;
    case ConsoleOp::kBell:
      // Leaves the screen alone; a front end may sound it.
      ++changes_.bells;
      return;
    case ConsoleOp::kClear:  // clear screen, cursor home
      if (before_clear_) before_clear_();
      clear_screen();
      return;
    case ConsoleOp::kReset:  // back to power-up
      if (before_clear_) before_clear_();
      power_up();
      return;
    case ConsoleOp::kHome:
      row_ = column_ = 1;
      return;
    // Vertical motion never enters or leaves line 25: from there only ESC Y,
    // ESC H, ESC k, ESC E or ESC z take the cursor away.
    case ConsoleOp::kUp:
      if (row_ > 1 && row_ <= kScrollRows) --row_;
      return;
    case ConsoleOp::kDown:
      if (row_ < kScrollRows) ++row_;
      return;
    case ConsoleOp::kRight:
      if (column_ < kColumns) ++column_;
      return;
    case ConsoleOp::kLeft:
      if (column_ > 1) --column_;
      return;
    case ConsoleOp::kEraseScreen:
      erase_to_end_of_screen();
      return;
    case ConsoleOp::kEraseLine:
      clear_cells(row_, column_, kColumns);
      return;
    case ConsoleOp::kSave:
      saved_row_ = row_;
      saved_column_ = column_;
      return;
    case ConsoleOp::kRestore:
      // A position saved on line 25 comes back as line 24 once line 25 is off.
      row_ = std::min(saved_row_, last_row());
      column_ = saved_column_;
      return;
    case ConsoleOp::kReverseOn:
      reverse_ = true;
      return;
    case ConsoleOp::kReverseOff:
      reverse_ = false;
      return;
    case ConsoleOp::kModeOn:
    case ConsoleOp::kModeOff:
      set_mode(op.a, op.kind == ConsoleOp::kModeOn);
      return;
    case ConsoleOp::kAddress:
      address(op.a, op.b);
      return;
    case ConsoleOp::kForeground:
      fg_ = op.a;
      return;
    case ConsoleOp::kBackground:
      bg_ = op.a;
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
  changes_.changed(row, column, column);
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
  changes_.changed(row, from_column, to_column);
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
    changes_.changed_row(r);
  }
}

void Console::clear_screen() {
  // All of plane memory, so nothing of an earlier picture survives anywhere.
  for (const Plane p : kPlanes) video_.fill(p, 0, kPlaneSize, fill_byte(bg_, p));
  for (auto& line : text_) line.fill(' ');
  for (auto& line : colours_) line.fill(blank_colours());
  row_ = column_ = 1;
  video_.cleared();
  changes_.clear();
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
  changes_.scroll();
  clear_rows(kScrollRows, kScrollRows);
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
