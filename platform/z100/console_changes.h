// SPDX-License-Identifier: MIT
// What changed on the console's screen since the changes were last
// forgotten: the reports a front end draws from, merged as a terminal library
// merges its damage. A clear drops what came before it; a scroll moves the
// cells changed before it up with their rows. So the whole always reads, in
// order: the screen cleared (perhaps), then rows 1-24 scrolled up `scrolled`
// rows, then the cells in `rows` changed; and beside them, what became of the
// cursor, line 25 and the bell.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

struct ConsoleChanges {
  static constexpr int kRows = 25, kColumns = 80;
  static constexpr int kScrollRows = 24;  // the rows a scroll moves

  // Columns first..last of a row, counted from 1; first 0: none.
  struct Span {
    uint8_t first = 0, last = 0;
    bool empty() const { return first == 0; }
    bool operator==(const Span&) const = default;
  };

  bool cleared = false;  // the screen was cleared (ESC E, ESC z)
  int scrolled = 0;      // rows 1-24 moved up this many rows after the clear; at most 24
  std::array<Span, kRows> rows{};  // per row, the cells changed after the scroll
  bool cursor_moved = false;  // the cursor's place changed
  bool cursor_mode = false;   // the cursor was shown or hidden (mode 5)
  bool line25 = false;        // line 25 was switched on or off
  int bells = 0;              // BEL bytes

  bool any() const {
    return cleared || scrolled || cursor_moved || cursor_mode || line25 || bells ||
           std::any_of(rows.begin(), rows.end(), [](const Span& s) { return !s.empty(); });
  }

  // Cells first..last of `row` (all from 1) changed.
  void changed(int row, int first, int last) {
    Span& s = rows[std::size_t(row - 1)];
    if (s.empty()) {
      s = {uint8_t(first), uint8_t(last)};
    } else {
      s.first = uint8_t(std::min<int>(s.first, first));
      s.last = uint8_t(std::max<int>(s.last, last));
    }
  }
  void changed_row(int row) { changed(row, 1, kColumns); }

  // Rows 2-24 moved up a row; row 24 is new, row 25 stays.
  void scroll() {
    std::copy(rows.begin() + 1, rows.begin() + kScrollRows, rows.begin());
    rows[kScrollRows - 1] = {1, kColumns};
    scrolled = std::min(scrolled + 1, kScrollRows);
  }

  // The whole screen cleared: every cell new.
  void clear() {
    cleared = true;
    scrolled = 0;
    rows.fill({1, kColumns});
  }
};

}  // namespace platform
