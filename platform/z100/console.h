// SPDX-License-Identifier: MIT
// The H19-style text console of the Z-100, in three parts: the parser turns
// the bytes a program writes into operations (console_parser.h); the console
// acts on them, keeping its state (cursor, modes, colours) and its 80 x 25
// cells and drawing the characters into the video planes; and it reports what
// changed on its screen (console_changes.h) for a front end that draws the
// cells elsewhere, as a terminal does.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/z100/console_changes.h"
#include "platform/z100/console_parser.h"
#include "platform/z100/crtc.h"
#include "platform/z100/video.h"

namespace platform {

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;          // row 25 is shown only while enabled
  static constexpr int kLinesPerCell = 9;   // an 8 x 8 glyph in a 9-line cell

  Console(Video& video, Crtc& crtc) : video_(video), crtc_(crtc) { reset(); }

  // Power-up state: colours 7 on 0, cursor home and shown, line 25 off,
  // the controller back to its console values; no changes to report.
  void reset();

  // One byte from standard output.
  void write(uint8_t byte) {
    ConsoleOp op;
    if (parser_.feed(byte, op)) act(op);
  }
  // Acts on one operation.
  void act(const ConsoleOp& op);

  // What changed on the screen since the changes were last forgotten (the
  // DOS console output forgets them once the front end has had them).
  const ConsoleChanges& changes() const { return changes_; }
  void forget_changes() { changes_ = {}; }

  // Called just before the console clears or resets the screen.
  void set_before_clear(std::function<void()> hook) { before_clear_ = std::move(hook); }

  // State, for the front ends and tests. Rows and columns count from 1.
  int row() const { return row_; }
  int column() const { return column_; }
  bool line25() const { return line25_; }
  bool cursor_shown() const { return cursor_shown_; }
  bool reverse() const { return reverse_; }
  uint8_t foreground() const { return fg_; }  // console colour: bit 0 blue, 1 red, 2 green
  uint8_t background() const { return bg_; }
  char cell(int row, int column) const { return text_[row - 1][column - 1]; }
  // The colours a cell shows, reverse video applied: foreground in bits 0-2,
  // background in bits 4-6 (a cleared cell: the background on both).
  uint8_t colours(int row, int column) const { return colours_[row - 1][column - 1]; }

 private:
  static constexpr int kScrollRows = 24;  // LF scrolls rows 1-24; row 25 stays put

  void power_up();
  void act_on_screen(const ConsoleOp& op);
  void put_glyph(uint8_t ch);
  void draw_cell(int row, int column, uint8_t ch);
  void clear_cells(int row, int from_column, int to_column);
  void clear_rows(int from_row, int to_row);
  void clear_screen();
  void line_feed();
  void scroll_up();
  void address(uint8_t line_byte, uint8_t column_byte);
  void set_mode(uint8_t digit, bool on);
  void erase_to_end_of_screen();
  int last_row() const { return line25_ ? kRows : kScrollRows; }
  uint8_t blank_colours() const { return uint8_t(bg_ | bg_ << 4); }

  Video& video_;
  Crtc& crtc_;
  std::function<void()> before_clear_;
  std::array<std::array<char, kColumns>, kRows> text_{};
  std::array<std::array<uint8_t, kColumns>, kRows> colours_{};
  int row_ = 1, column_ = 1;
  int saved_row_ = 1, saved_column_ = 1;
  bool line25_ = false;
  bool cursor_shown_ = true;
  bool reverse_ = false;
  uint8_t fg_ = 7, bg_ = 0;
  ConsoleParser parser_;
  ConsoleChanges changes_;
};

}  // namespace platform
