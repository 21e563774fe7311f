// SPDX-License-Identifier: MIT
// The console fed any bytes, in pieces of any size: its cursor stays on its
// screen, its reports of what changed cover every cell that changed, and a
// terminal drawn from those reports shows what the console does, with no byte
// reaching the terminal that it could act on unasked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "host/terminal/ansi_console.h"
#include "platform/z100/console.h"
#include "tests/support/model_terminal.h"

namespace {

using platform::Console;

struct Screens {
  platform::Video video;
  platform::Crtc crtc;
  Console console{video, crtc};
};

struct Cell {
  char ch;
  uint8_t colours;
  bool operator==(const Cell&) const = default;
};
using Cells = std::array<std::array<Cell, Console::kColumns>, Console::kRows>;

void take(const Console& console, Cells& cells) {
  for (int r = 1; r <= Console::kRows; ++r)
    for (int c = 1; c <= Console::kColumns; ++c) cells[r - 1][c - 1] = {console.cell(r, c), console.colours(r, c)};
}

// Every cell that differs from the screen before, once the reported scroll
// has moved it, lies in a reported span.
bool changes_cover(const Cells& before, const Cells& after, const platform::ConsoleChanges& changes) {
  Cells moved = before;
  for (int n = 0; n < changes.scrolled; ++n)
    for (int r = 0; r + 1 < platform::ConsoleChanges::kScrollRows; ++r) moved[r] = moved[r + 1];
  for (int r = 1; r <= Console::kRows; ++r) {
    const platform::ConsoleChanges::Span span = changes.rows[r - 1];
    for (int c = 1; c <= Console::kColumns; ++c) {
      if (moved[r - 1][c - 1] == after[r - 1][c - 1]) continue;
      if (span.empty() || c < span.first || c > span.last) return false;
    }
  }
  return true;
}

// The terminal's cells as the console's, on the rows in view.
bool shown_alike(const Console& console, const testing_support::ModelTerminal& terminal, int top, int rows,
                 int columns) {
  for (int t = 1; t <= rows && t <= Console::kRows; ++t) {
    const int r = top + t - 1;
    const bool hidden = r == Console::kRows && !console.line25();
    for (int c = 1; c <= columns && c <= Console::kColumns; ++c) {
      const char ch = hidden ? ' ' : console.cell(r, c);
      const uint8_t colours = hidden ? 0x07 : console.colours(r, c);
      const auto& got = terminal.cell(t, c);
      if (got.ch != ch || got.bg != ((colours >> 4) & 7) || (ch != ' ' && got.fg != (colours & 7))) return false;
    }
  }
  return terminal.row() == console.row() - top + 1 &&
         terminal.column() == (console.column() < columns ? console.column() : columns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the bytes arrive in (1 to 16)
  // and the terminal's size, so sequences are split at every place.
  const std::size_t piece = std::size_t(data[0] % 16) + 1;
  static constexpr int kSizes[4][2] = {{25, 80}, {30, 100}, {20, 60}, {8, 15}};
  const int rows = kSizes[data[0] / 16 % 4][0], columns = kSizes[data[0] / 16 % 4][1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  static auto screens = std::make_unique<Screens>();
  Console& console = screens->console;
  console.reset();
  FUZZ_CHECK(!console.changes().any());
  host::AnsiConsole drawing;
  testing_support::ModelTerminal terminal(rows, columns);
  std::string out;
  drawing.start(rows, columns, out);
  FUZZ_CHECK(terminal.feed(out));
  static Cells before, after;
  take(console, before);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (const char c : bytes.substr(at, piece)) console.write(uint8_t(c));
    FUZZ_CHECK(console.row() >= 1 && console.row() <= (console.line25() ? Console::kRows : Console::kRows - 1));
    FUZZ_CHECK(console.column() >= 1 && console.column() <= Console::kColumns);
    take(console, after);
    FUZZ_CHECK(changes_cover(before, after, console.changes()));
    out.clear();
    drawing.update(console, console.changes(), out);
    console.forget_changes();
    FUZZ_CHECK(terminal.feed(out));
    FUZZ_CHECK(shown_alike(console, terminal, drawing.top(), rows, columns));
    before = after;
  }
  return 0;
}
