// SPDX-License-Identifier: MIT
// Draws the console's screen on an ANSI/VT100 terminal: from the console's
// reports of what changed (a clear, a scroll, the cells of a row, the cursor,
// line 25, the bell) and its cells, the bytes that bring the terminal to show
// the same characters in the same colours, the cursor where the console's is.
// It never reads the program's bytes: the console has parsed them.
//
// The terminal may be any size. The console's cells map onto it one to one,
// clipped at its last column. With 25 rows or more it shows rows 1-25 and its
// scroll region is rows 1-24, so the console's scroll is the terminal's line
// feed on row 24 and line 25 stands apart. With fewer rows it shows as many of
// the console's rows as it has, moving down with the cursor as a line feed
// scrolls the terminal, so the newest lines stay in view. Autowrap is off, so
// nothing wraps past the last column.
//
// What the terminal shows is kept beside (character and colours per cell), so
// only cells that differ are written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/z100/console.h"

namespace host {

class AnsiConsole {
 public:
  static constexpr int kRows = platform::Console::kRows;
  static constexpr int kColumns = platform::Console::kColumns;
  static constexpr int kScrollRows = 24;  // rows that scroll

  // Bytes that give the terminal back: scroll region, attributes, cursor shown,
  // autowrap on; the cursor stays where it is. Fixed, so a signal handler can
  // write them.
  static constexpr std::string_view kRestore =
      "\x1b" "7"        // save the cursor: resetting the region homes it
      "\x1b[r"          // whole screen scrolls
      "\x1b" "8"        // cursor back
      "\x1b[0m"         // default attributes
      "\x1b[?25h"       // cursor shown
      "\x1b[?7h";       // autowrap on

  // Takes a terminal of `rows` x `columns` (values below 1 count as 1) for a
  // console at power-up: appends default attributes, cursor shown, autowrap
  // off, the scroll region and a clear screen.
  void start(int rows, int columns, std::string& out);
  // Appends what brings the terminal to the console's screen after `changes`
  // (bells included); the terminal's cursor ends where the console's is.
  void update(const platform::Console& console, const platform::ConsoleChanges& changes, std::string& out);
  // The terminal's content is not known (after a picture, a stop, a resize to
  // `rows` x `columns`): appends a clear and the whole screen drawn again.
  void redraw(const platform::Console& console, int rows, int columns, std::string& out);

  // Whether the console's colours reach the terminal (not on a terminal that
  // shows none: everything is then in its default attributes); on by default.
  void show_colours(bool on) { show_colours_ = on; }

  // The console row on the terminal's first row (1 but on a terminal of fewer
  // than 25 rows).
  int top() const { return top_; }

 private:
  struct Cell {
    char ch = ' ';
    uint8_t colours = kDefault;  // foreground | background << 4, as the console's
    bool operator==(const Cell&) const = default;
  };
  // The power-up 7 on 0 is the terminal's own default attributes.
  static constexpr uint8_t kDefault = 0x07;
  using Rows = std::array<std::array<Cell, kColumns>, kRows>;

  void set_size(int rows, int columns);
  int view_rows() const { return rows_ < kRows ? rows_ : kRows; }
  int bottom() const { return top_ + view_rows() - 1; }
  void set_region(std::string& out);
  void clear(std::string& out);
  void line_feeds(int first, int last, int count, std::string& out);
  void follow_cursor(const platform::Console& console, std::string& out);
  void draw_row(const platform::Console& console, int row, int first, int last, std::string& out);
  void set_colours(uint8_t colours, std::string& out);
  void move_to(int row, int column, std::string& out);
  void place_cursor(const platform::Console& console, std::string& out);

  int rows_ = kRows, columns_ = kColumns;
  int top_ = 1;
  Rows shown_{};          // by console row: what the terminal shows of it (rows in view only)
  std::array<bool, kRows> dirty_{};  // rows to compare in full this update
  // Where the terminal's cursor is now; 0 when not known (the next move is absolute).
  int term_row_ = 0, term_column_ = 0;
  int colours_ = -1;  // the terminal's current attributes; -1 when not known
  bool show_colours_ = true;
  int cursor_shown_ = -1;  // the terminal's cursor mode; -1 when not known
};

}  // namespace host
