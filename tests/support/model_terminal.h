// SPDX-License-Identifier: MIT
// A model of an ANSI terminal, as small as the console's drawing needs: it
// takes the bytes a terminal front end writes and keeps the cells, colours,
// cursor, scroll region and modes a VT100-style terminal (xterm, tmux) would.
// Any byte or sequence outside that set is refused, so the model also checks
// that nothing reaches the user's terminal that could act on it unasked.
//
// Colours are the console's numbers (bit 0 blue, bit 1 red, bit 2 green); the
// terminal's defaults stand for 7 on 0, as the drawing uses them. Erasing and
// scrolling fill with the current background, as terminals with "background
// colour erase" do.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ModelTerminal {
 public:
  struct Cell {
    char ch = ' ';
    uint8_t fg = 7, bg = 0;
  };

  ModelTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), bottom_(rows), cells_(std::size_t(rows * columns)) {}

  // Takes the bytes; false (with why()) at the first one it does not know.
  bool feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = uint8_t(bytes[i]);
      if (b >= 0x20 && b <= 0x7E) {
        put(char(b));
      } else if (b == '\r') {
        column_ = 1;
      } else if (b == '\n') {
        line_feed();
      } else if (b == '\b') {
        if (column_ > 1) --column_;
      } else if (b == '\a') {
        ++bells;
      } else if (b == 0x1B) {
        if (!escape(bytes, i)) return false;
      } else {
        return refuse(bytes, i);
      }
    }
    return true;
  }

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_shown() const { return cursor_shown_; }
  bool autowrap() const { return autowrap_; }
  int region_top() const { return top_; }
  int region_bottom() const { return bottom_; }
  int bells = 0;
  const std::string& why() const { return why_; }

 private:
  std::size_t index(int row, int column) const { return std::size_t((row - 1) * columns_ + column - 1); }

  bool refuse(std::string_view bytes, std::size_t at) {
    why_ = "unknown byte " + std::to_string(uint8_t(bytes[at])) + " at " + std::to_string(at);
    return false;
  }

  void put(char ch) {
    cells_[index(row_, column_)] = Cell{ch, fg_, bg_};
    // At the last column the cursor stays: the drawing turns autowrap off, so
    // wrapping is not modelled.
    if (column_ < columns_) ++column_;
  }

  void line_feed() {
    if (row_ == bottom_) {
      scroll_up(top_, bottom_);
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void scroll_up(int from, int to) {
    for (int r = from; r < to; ++r)
      std::copy_n(cells_.begin() + long(index(r + 1, 1)), columns_, cells_.begin() + long(index(r, 1)));
    erase(to, 1, columns_);
  }

  void erase(int row, int from, int to) {
    for (int c = from; c <= to; ++c) cells_[index(row, c)] = Cell{' ', fg_, bg_};
  }

  // ESC 7, ESC 8 and the CSI sequences the drawing writes.
  bool escape(std::string_view bytes, std::size_t& i) {
    const std::size_t start = i;
    if (++i == bytes.size()) return refuse(bytes, start);
    if (bytes[i] == '7') {
      saved_row_ = row_;
      saved_column_ = column_;
      return true;
    }
    if (bytes[i] == '8') {
      row_ = saved_row_;
      column_ = saved_column_;
      return true;
    }
    if (bytes[i] != '[') return refuse(bytes, start);
    bool private_mode = false;
    if (i + 1 < bytes.size() && bytes[i + 1] == '?') {
      private_mode = true;
      ++i;
    }
    std::vector<int> params{0};
    bool given = false;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        params.back() = params.back() * 10 + (c - '0');
        given = true;
      } else if (c == ';') {
        params.push_back(0);
      } else {
        break;
      }
    }
    if (i == bytes.size()) return refuse(bytes, start);
    const char final_byte = bytes[i];
    const int n = params[0];
    const int count = given && n > 0 ? n : 1;
    if (private_mode) {
      if (params.size() != 1 || (final_byte != 'h' && final_byte != 'l')) return refuse(bytes, start);
      if (n == 25)
        cursor_shown_ = final_byte == 'h';
      else if (n == 7)
        autowrap_ = final_byte == 'h';
      else
        return refuse(bytes, start);
      return true;
    }
    switch (final_byte) {
      case 'A': row_ = std::max(row_ >= top_ ? top_ : 1, row_ - count); return true;
      case 'B': row_ = std::min(row_ <= bottom_ ? bottom_ : rows_, row_ + count); return true;
      case 'C': column_ = std::min(columns_, column_ + count); return true;
      case 'G': column_ = std::clamp(count, 1, columns_); return true;
      case 'H':
        row_ = std::clamp(count, 1, rows_);
        column_ = std::clamp(params.size() > 1 && params[1] > 0 ? params[1] : 1, 1, columns_);
        return true;
      case 'J':
        if (n != 2) return refuse(bytes, start);
        for (int r = 1; r <= rows_; ++r) erase(r, 1, columns_);
        return true;
      case 'K':
        if (n != 0) return refuse(bytes, start);
        erase(row_, column_, columns_);
        return true;
      case 'r':
        top_ = given ? std::clamp(params[0], 1, rows_) : 1;
        bottom_ = params.size() > 1 ? std::clamp(params[1], top_, rows_) : rows_;
        row_ = column_ = 1;
        return true;
      case 'm':
        for (const int p : params) {
          if (p == 0) {
            fg_ = 7;
            bg_ = 0;
          } else if (p >= 30 && p <= 37) {
            fg_ = console_colour(p - 30);
          } else if (p >= 40 && p <= 47) {
            bg_ = console_colour(p - 40);
          } else {
            return refuse(bytes, start);
          }
        }
        return true;
      default:
        return refuse(bytes, start);
    }
  }

  // ANSI colour number (bit 0 red, bit 1 green, bit 2 blue) to the console's.
  static uint8_t console_colour(int ansi) {
    return uint8_t(((ansi & 1) << 1) | (((ansi >> 1) & 1) << 2) | ((ansi >> 2) & 1));
  }

  int rows_, columns_;
  int row_ = 1, column_ = 1;
  int saved_row_ = 1, saved_column_ = 1;
  int top_ = 1, bottom_;
  uint8_t fg_ = 7, bg_ = 0;
  bool cursor_shown_ = true, autowrap_ = true;
  std::vector<Cell> cells_;
  std::string why_;
};

}  // namespace testing_support
