// SPDX-License-Identifier: MIT
#include "host/terminal/ansi_console.h"

#include <algorithm>

namespace host {

namespace {

// Console colour (bit 0 blue, bit 1 red, bit 2 green) to ANSI colour number
// (bit 0 red, bit 1 green, bit 2 blue).
constexpr int ansi_colour(unsigned c) { return int(((c >> 1) & 1) | (((c >> 2) & 1) << 1) | ((c & 1) << 2)); }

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

void AnsiConsole::set_size(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
}

void AnsiConsole::start(int rows, int columns, std::string& out) {
  set_size(rows, columns);
  top_ = 1;
  out += "\x1b[0m\x1b[?25h\x1b[?7l";
  colours_ = kDefault;
  cursor_shown_ = 1;
  set_region(out);
  clear(out);
}

void AnsiConsole::redraw(const platform::Console& console, int rows, int columns, std::string& out) {
  set_size(rows, columns);
  out += "\x1b[0m\x1b[?7l";
  colours_ = kDefault;
  cursor_shown_ = -1;
  set_region(out);
  clear(out);
  // The rows in view as they were, as far as the cursor stays among them.
  const int row = console.row();
  if (row < top_) top_ = row;
  if (row > bottom()) top_ = row - view_rows() + 1;
  top_ = std::clamp(top_, 1, kRows - view_rows() + 1);
  for (int r = top_; r <= bottom(); ++r) draw_row(console, r, 1, kColumns, out);
  place_cursor(console, out);
}

void AnsiConsole::update(const platform::Console& console, const platform::ConsoleChanges& changes,
                         std::string& out) {
  dirty_.fill(false);
  if (changes.cleared) clear(out);
  if (changes.scrolled > 0) {
    if (rows_ >= kRows) {
      line_feeds(1, kScrollRows, changes.scrolled, out);
    } else if (bottom() <= kScrollRows) {
      line_feeds(top_, bottom(), changes.scrolled, out);
    } else {
      // Line 25 is in view and must not move with the rest: drawn again.
      for (int r = top_; r <= kScrollRows; ++r) dirty_[std::size_t(r - 1)] = true;
    }
  }
  follow_cursor(console, out);
  for (int r = top_; r <= bottom(); ++r) {
    const platform::ConsoleChanges::Span span = changes.rows[std::size_t(r - 1)];
    if (dirty_[std::size_t(r - 1)])
      draw_row(console, r, 1, kColumns, out);
    else if (!span.empty())
      draw_row(console, r, span.first, span.last, out);
  }
  place_cursor(console, out);
  out.append(std::size_t(changes.bells), '\a');
}

// Rows 1-24 scroll when the terminal has line 25 to spare; else the whole
// screen does. Setting the region homes the cursor, on most terminals.
void AnsiConsole::set_region(std::string& out) {
  if (rows_ >= kRows) {
    out += "\x1b[1;";
    append_number(out, kScrollRows);
    out += 'r';
  } else {
    out += "\x1b[r";
  }
  term_row_ = term_column_ = 0;
}

void AnsiConsole::clear(std::string& out) {
  set_colours(kDefault, out);
  out += "\x1b[H\x1b[2J";
  term_row_ = term_column_ = 1;
  for (auto& row : shown_) row.fill(Cell{});
  dirty_.fill(true);
}

// The console rows first..last, in view and filling the terminal's scroll
// region, move up `count` rows by line feeds on the region's last row; the
// rows that come in below are blank, to be drawn.
void AnsiConsole::line_feeds(int first, int last, int count, std::string& out) {
  count = std::min(count, last - first + 1);
  set_colours(kDefault, out);  // what the new rows are filled with
  move_to(last - top_ + 1, term_column_ > 0 ? term_column_ : 1, out);
  out.append(std::size_t(count), '\n');
  for (int r = first; r <= last; ++r) {
    auto& row = shown_[std::size_t(r - 1)];
    if (r + count <= last) {
      row = shown_[std::size_t(r + count - 1)];
    } else {
      row.fill(Cell{});
      dirty_[std::size_t(r - 1)] = true;
    }
  }
}

// On a terminal of fewer rows than the console, the rows in view follow the
// cursor: down by line feeds on the last row, which keeps what goes up in the
// terminal's own history; up, or far down, by drawing them anew.
void AnsiConsole::follow_cursor(const platform::Console& console, std::string& out) {
  const int row = console.row();
  int top = top_;
  if (row < top) top = row;
  if (row > bottom()) top = row - view_rows() + 1;
  top = std::clamp(top, 1, kRows - view_rows() + 1);
  if (top == top_) return;
  const int down = top - top_;
  if (down < 0 || down >= view_rows()) {
    top_ = top;
    clear(out);
    return;
  }
  const int old_bottom = bottom();
  set_colours(kDefault, out);
  move_to(rows_, term_column_ > 0 ? term_column_ : 1, out);
  out.append(std::size_t(down), '\n');
  top_ = top;
  for (int r = old_bottom + 1; r <= bottom(); ++r) {
    shown_[std::size_t(r - 1)].fill(Cell{});
    dirty_[std::size_t(r - 1)] = true;
  }
}

// Writes the cells of console row `row`, columns first..last, that the
// terminal does not show as they are.
void AnsiConsole::draw_row(const platform::Console& console, int row, int first, int last, std::string& out) {
  const int end = std::min(kColumns, columns_);  // the last column the terminal has
  last = std::min(last, end);
  if (first > last) return;
  // Line 25 while it is off shows nothing; a blank shows its background only,
  // the same whatever its foreground.
  const bool hidden = row == kRows && !console.line25();
  const auto want = [&](int column) {
    if (hidden) return Cell{};
    const char ch = console.cell(row, column);
    const uint8_t colours = console.colours(row, column);
    return Cell{ch, ch == ' ' ? uint8_t((colours & 0x70) | 7) : colours};
  };
  // The blanks in the default colours that end the row, from `blank_from`
  // on: erased at once. Blanks in a colour are written as spaces, so the
  // terminal's cells hold their colour whether or not its erase fills with
  // the background, and nothing beyond column 80 is coloured.
  int blank_from = end + 1;
  if (want(end) == Cell{})
    while (blank_from > first && want(blank_from - 1) == Cell{}) --blank_from;
  auto& shown = shown_[std::size_t(row - 1)];
  const int term_row = row - top_ + 1;
  for (int c = first; c <= last; ++c) {
    const Cell cell = want(c);
    if (cell == shown[std::size_t(c - 1)]) continue;
    // A few cells the terminal shows already, in the attributes it has now,
    // just before this one: written again, which costs fewer bytes than a move.
    if (term_row_ == term_row && term_column_ < c && c - term_column_ <= 3) {
      bool again = true;
      for (int k = term_column_; k < c && again; ++k)
        again = shown[std::size_t(k - 1)].colours == colours_ && want(k) == shown[std::size_t(k - 1)];
      for (int k = term_column_; again && k < c; ++k) out += shown[std::size_t(k - 1)].ch;
      if (again) term_column_ = c;
    }
    if (c >= blank_from && end - c >= 2) {
      move_to(term_row, c, out);
      set_colours(cell.colours, out);
      out += "\x1b[K";
      std::fill(shown.begin() + (c - 1), shown.begin() + end, cell);
      return;
    }
    move_to(term_row, c, out);
    set_colours(cell.colours, out);
    out += cell.ch;
    shown[std::size_t(c - 1)] = cell;
    // Autowrap is off: at the terminal's last column the cursor stays put.
    if (term_column_ < columns_) ++term_column_;
  }
}

// The attributes that show console colours fg | bg << 4: the terminal's own
// defaults for the console's power-up 7 on 0, else the colours themselves.
void AnsiConsole::set_colours(uint8_t colours, std::string& out) {
  if (!show_colours_) colours = kDefault;
  if (colours_ == colours) return;
  colours_ = colours;
  if (colours == kDefault) {
    out += "\x1b[0m";
    return;
  }
  out += "\x1b[0;";
  append_number(out, 30 + ansi_colour(colours & 7u));
  out += ';';
  append_number(out, 40 + ansi_colour((colours >> 4) & 7u));
  out += 'm';
}

void AnsiConsole::place_cursor(const platform::Console& console, std::string& out) {
  move_to(console.row() - top_ + 1, std::min(console.column(), columns_), out);
  const int shown = console.cursor_shown() ? 1 : 0;
  if (cursor_shown_ != shown) out += shown ? "\x1b[?25h" : "\x1b[?25l";
  cursor_shown_ = shown;
}

// Moves the terminal's cursor, by the shortest sequence.
void AnsiConsole::move_to(int row, int column, std::string& out) {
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
  } else if (row == term_row_ + 1 && row <= std::min(kScrollRows, rows_) && (column == 1 || column == term_column_)) {
    // Down a row above the region's last: a line feed, which scrolls nothing there.
    out += column == term_column_ ? "\n" : "\r\n";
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
