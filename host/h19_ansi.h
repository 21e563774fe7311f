// SPDX-License-Identifier: MIT
// Translates the console byte stream a program writes (the H19 set, Z-100
// flavour) into ANSI/VT100 bytes for the user's terminal.
//
// Two small layers, as in a terminal emulator: a parser turns bytes into
// console actions (it keeps its place across calls, so a sequence may arrive
// split), and a state layer follows the console's cursor, line 25 and saved
// position exactly as the emulated console does, then writes what the terminal
// needs to match: text, motions, erases, attributes.
//
// The terminal may be any size. The console's 80 x 25 cells map onto it one to
// one, clipped: a cursor beyond the terminal's last row or column sits on that
// row or column. With 25 rows or more the terminal's scroll region is rows
// 1-24, so a line feed on line 24 scrolls rows 1-24 and line 25 stands apart,
// as on the console. Autowrap is off, so text never wraps past column 80.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class H19Ansi {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;        // line 25 is reachable only while enabled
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

  // Power-up state on a terminal of `rows` x `columns` (values below 1 count
  // as 1); appends the bytes that set the terminal to match: default
  // attributes, cursor shown, autowrap off, the scroll region, a clear screen.
  void start(int rows, int columns, std::string& out);
  // The terminal changed size (it may have reset its scroll region and moved
  // the cursor): appends the region again and the cursor's place.
  void resize(int rows, int columns, std::string& out);
  // Appends the ANSI bytes for the console bytes `in`. Ends with the
  // terminal's cursor where the console's cursor is.
  void translate(std::string_view in, std::string& out);

  // The console cursor (rows and columns from 1), for tests.
  int row() const { return row_; }
  int column() const { return column_; }
  bool line25() const { return line25_; }

 private:
  // What the parser hands to the state layer.
  enum class Op : uint8_t {
    kPrint, kCarriageReturn, kLineFeed, kBackspace, kTab, kBell,
    kClear, kReset, kHome, kUp, kDown, kRight, kLeft, kEraseScreen, kEraseLine,
    kSave, kRestore, kReverseOn, kReverseOff, kModeOn, kModeOff, kAddress,
    kForeground, kBackground,
  };
  enum class Parse : uint8_t { kGround, kEscape, kModeOn, kModeOff, kLine, kColumn, kForeground, kBackground };

  void parse(uint8_t byte, std::string& out);
  void act(Op op, uint8_t a, uint8_t b, std::string& out);

  int last_row() const { return line25_ ? kRows : kScrollRows; }
  int target_row() const { return row_ < rows_ ? row_ : rows_; }
  int target_column() const { return column_ < columns_ ? column_ : columns_; }
  void power_up();
  void set_region(std::string& out);
  // Moves the terminal's cursor to the console's, by the shortest sequence.
  void sync(std::string& out);
  void move_to(int row, int column, std::string& out);

  // Terminal size.
  int rows_ = kRows, columns_ = kColumns;
  // Parser.
  Parse state_ = Parse::kGround;
  uint8_t line_byte_ = 0;  // ESC Y's first argument
  // Console state, as the emulated console keeps it.
  int row_ = 1, column_ = 1;
  int saved_row_ = 1, saved_column_ = 1;
  bool line25_ = false;
  // Where the terminal's cursor is now; 0 when not known (the next move is absolute).
  int term_row_ = 1, term_column_ = 1;
};

}  // namespace host
