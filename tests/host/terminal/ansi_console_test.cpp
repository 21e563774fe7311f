// SPDX-License-Identifier: MIT
#include "host/terminal/ansi_console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/z100/console.h"
#include "platform/z100/crtc.h"
#include "platform/z100/video.h"
#include "tests/support/model_terminal.h"

namespace {

using testing_support::ModelTerminal;

// Shows control bytes, so a failing case reads as the bytes it is.
std::string visible(const std::string& s) {
  // ESC comes out as \e, and other bytes below 20h or from 7Fh up as \x with two hex digits: 9Bh
  // reads \x9B. A backslash passes unchanged.
  std::string v;
  for (const char c : s) {
    // Where char is signed, 9Bh would be negative, and shifting it would index outside the digits.
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x1B) {
      v += "\\e";
    } else if (u < 0x20 || u >= 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      v += "\\x";
      v += hex[u >> 4];
      v += hex[u & 15];
    } else {
      v += c;
    }
  }
  return v;
}

// ESC Y with the line and column as the console takes them: number + 31.
std::string at(int line, int column) { return std::string("\x1bY") + char(line + 31) + char(column + 31); }

// A console drawn on a model terminal of rows x columns, piece by piece as
// the terminal front end draws it: after each piece of output, its changes.
struct Drawn {
  // The terminal is fed the opening bytes at once, so its modes and scroll region are set before
  // the first piece arrives.
  Drawn(int rows, int columns) : terminal(rows, columns), rows(rows), columns(columns) {
    std::string out;
    drawing.start(rows, columns, out);
    EXPECT_TRUE(terminal.feed(out)) << terminal.why();
  }

  // The bytes the terminal got for this piece.
  std::string write(const std::string& piece) {
    // The console takes the whole piece first, and one update then draws the sum of its changes.
    // Forgetting them has to come after the update: earlier there would be nothing to draw, later
    // the next piece would draw them again.
    for (const char c : piece) console.write(uint8_t(c));
    std::string out;
    drawing.update(console, console.changes(), out);
    console.forget_changes();
    EXPECT_TRUE(terminal.feed(out)) << terminal.why() << " in " << visible(out);
    return out;
  }

  // The old model is thrown away for an empty one of the new size, so the redraw's bytes alone
  // must rebuild modes, region, cells and cursor. No changes are pending here, as write forgets
  // them after each piece.
  void redraw(int new_rows, int new_columns) {
    std::string out;
    drawing.redraw(console, new_rows, new_columns, out);
    terminal = ModelTerminal(new_rows, new_columns);
    rows = new_rows;
    columns = new_columns;
    EXPECT_TRUE(terminal.feed(out)) << terminal.why();
  }

  // Empty when the terminal shows the console's screen: the rows in view,
  // cell for cell (a blank's background only), and the cursor where the
  // console's is, clipped at the terminal's edges.
  std::string difference() const {
    // The console row that stands on the terminal's first row. With top at 15, terminal rows 1 to
    // 10 show console rows 15 to 24.
    const int top = drawing.top();
    // On a terminal larger than the console, the rows and columns beyond the console's are not
    // compared.
    for (int t = 1; t <= std::min(rows, platform::Console::kRows); ++t) {
      const int r = top + t - 1;
      const bool hidden = r == platform::Console::kRows && !console.line25();
      for (int c = 1; c <= std::min(columns, platform::Console::kColumns); ++c) {
        const char want = hidden ? ' ' : console.cell(r, c);
        const uint8_t colours = hidden ? 0x07 : console.colours(r, c);
        const ModelTerminal::Cell& got = terminal.cell(t, c);
        // The background is in bits 4 to 6 and the foreground in bits 0 to 2, so 25h is 5 on 2. A
        // blank shows no foreground, so a difference there is let pass.
        const bool same = got.ch == want && got.bg == ((colours >> 4) & 7) && (want == ' ' || got.fg == (colours & 7));
        if (!same)
          return "row " + std::to_string(r) + " column " + std::to_string(c) + ": '" + got.ch + "' " +
                 std::to_string(got.fg) + " on " + std::to_string(got.bg) + ", the console has '" + want + "' " +
                 std::to_string(colours & 7) + " on " + std::to_string(colours >> 4);
      }
    }
    // The column is clipped but the row is not: column 80 on 60 columns is expected at 60, while
    // the view has to move so that the cursor's row is inside it.
    const int want_row = console.row() - top + 1, want_column = std::min(console.column(), columns);
    if (terminal.row() != want_row || terminal.column() != want_column)
      return "cursor at " + std::to_string(terminal.row()) + "," + std::to_string(terminal.column()) + ", not " +
             std::to_string(want_row) + "," + std::to_string(want_column);
    if (terminal.cursor_shown() != console.cursor_shown()) return "cursor mode";
    // With autowrap on, a character in the last column would send the next one to a new line,
    // which the console does not do.
    if (terminal.autowrap()) return "autowrap on";
    return "";
  }

  // The order of these members matters: the console is built from video and crtc, so they must be
  // declared before it.
  platform::Video video;
  platform::Crtc crtc;
  platform::Console console{video, crtc};
  host::AnsiConsole drawing;
  ModelTerminal terminal;
  int rows, columns;
};

struct Case {
  const char* what;
  // Where a case is cut matters: each piece is drawn and compared on its own, so a wrong state in
  // the middle is seen even if a later piece would cover it.
  std::vector<std::string> in;  // console bytes, piece by piece
  int rows = 25, columns = 80;
};

// Every case drawn piece by piece must leave the terminal as the console.
void expect_shown(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new console and terminal for each case, so no colours, modes or half-read sequences carry
    // over.
    auto drawn = std::make_unique<Drawn>(c.rows, c.columns);
    for (const std::string& piece : c.in) {
      drawn->write(piece);
      EXPECT_EQ(drawn->difference(), "") << c.what << ", after " << visible(piece);
    }
  }
}

TEST(AnsiConsole, TextAndControls) {
  expect_shown({
      {"text as it is", {"Enter ACORNER"}},
      {"CR LF", {"Hi\r\n", "there"}},
      {"backspace rub-out", {"ab\b \b"}},
      {"backspace stops at column 1", {"\b", "x"}},
      {"tab from column 1 to 9, and on", {"\t", "x\t\tA"}},
      {"tab near the edge stops at column 80", {"\x1bY n\t*"}},
      {"no wrap: column 80 is written again", {"\x1bY o", "ab"}},
      {"no wrap on a wider terminal either", {"\x1bY oab"}, 25, 100},
      {"other controls, DEL and 8-bit bytes never pass", {"\x01\x0e\x0b\x0c\x7f\x9b[2J"}},
      {"a narrow terminal shows its columns, the cursor at its edge", {"\x1bY%o", "abc", "\r", "xyz"}, 25, 60},
  });
}

TEST(AnsiConsole, EscapeSequences) {
  // The literals are split after \x1b where a letter from A to F or a to f follows, because a hex
  // escape takes in every hex digit after it: "\x1bE" would be one escape, 1BEh, and not ESC and
  // E.
  expect_shown({
      {"ESC E clears and homes", {"ab\x1bY(2cd", "\x1b" "E", "x"}},
      {"ESC H homes", {"\x1bY%*", "\x1bH", "x"}},
      {"ESC A, B, C, D", {"\x1bY%*", "\x1b" "A", "\x1b" "D", "\x1b" "B\x1b" "C", "x"}},
      {"ESC A on row 1, ESC D on column 1", {"\x1b" "A\x1b" "D"}},
      {"ESC K", {"abcdef\x1bY D\x1bK"}},
      {"ESC K in a background colour", {"abcdef\x1bm25\x1bY D\x1bK"}},
      {"ESC J erases rows down to 24, not line 25",
       {"\x1bx1" + at(25, 1) + "line 25" + at(10, 1) + "ten" + at(20, 1) + "twenty", at(10, 2) + "\x1bJ"}},
      {"ESC J on line 24", {at(24, 1) + "abc" + at(24, 2) + "\x1bJ"}},
      {"ESC J on a terminal without line 25", {at(5, 1) + "abc" + at(9, 1) + "x" + at(5, 2), "\x1bJ"}, 24, 80},
      {"ESC p, ESC q", {"\x1bpR\x1bqS", "\x1bm14\x1bpT"}},
      {"ESC x 5, ESC y 5", {"\x1bx5", "\x1by5"}},
      {"other modes do nothing", {"\x1bx2\x1by9\x1bx1"}},
      {"ESC z", {"\x1bm35\x1bY%*\x1bpA\x1bx5\x1bx1" + at(25, 1) + "B", "\x1bz", "C"}},
      {"unknown sequences are swallowed", {"\x1b!a\x1bQ\x1b\x1b" "b"}},
      {"line 25 shown, hidden and shown again",
       {"\x1bx1" + at(25, 3) + "status", "\x1by1", "\x1bx1"}},
  });
}

TEST(AnsiConsole, DirectCursorAddressing) {
  expect_shown({
      {"line 6 column 11", {"\x1bY%*"}},
      {"line 25 while it is off: the line stays", {"\x1bY8%"}},
      {"line 25 once enabled", {"\x1bx1\x1bY8 x"}},
      {"column past 80: the column stays", {"\x1bY%~"}},
      {"any byte is an argument, ESC too", {"\x1bY\x1b%"}},
      {"clamped to a 60 x 20 terminal", {"\x1bx1\x1bY8o"}, 20, 60},
      {"clamped column only", {"\x1bY%o"}, 20, 60},
      {"motions beyond a narrow edge stay on it", {"\x1bY n\b\x1b" "D"}, 20, 60},
      {"ESC j, ESC k", {"\x1bY%*\x1bjA\x1bHB\x1bkC"}},
      {"ESC y 1 on line 25 moves to 24", {"\x1bx1\x1bY8 \x1by1"}},
      {"ESC k of a line-25 place after ESC y 1", {"\x1bx1\x1bY8*\x1bj\x1by1\x1bH\x1bk"}},
      {"ESC B never enters line 25", {"\x1bx1\x1bY7 \x1b" "B"}},
      {"ESC A never leaves line 25", {"\x1bx1\x1bY8 \x1b" "A"}},
  });
}

TEST(AnsiConsole, LineFeeds) {
  std::string rows;
  // Each row is placed by address, so filling the screen scrolls nothing, and its number in the
  // text shows a scroll that is off by a row.
  for (int r = 1; r <= 24; ++r) rows += at(r, 1) + "row " + std::to_string(r);
  expect_shown({
      {"line feed on line 24 scrolls rows 1-24", {rows + "\x1bx1" + at(25, 1) + "25", at(24, 1) + "\n", "\n\n"}},
      {"many at once", {rows, at(24, 1) + std::string(30, '\n') + "x"}},
      {"in a background colour", {rows, "\x1bm16" + at(24, 1) + "\n"}},
      {"line feed on line 25 does nothing", {rows + "\x1bx1\x1bY8 \r\n"}},
      {"a short terminal scrolls at its last row", {rows, "\x1bY3 \n\nx"}, 20, 60},
      {"a short terminal follows the cursor down and up", {rows, at(3, 1), at(24, 5), "\x1bH"}, 10, 80},
      {"a short terminal with line 25 in view", {rows + "\x1bx1" + at(25, 1) + "25", "\x1bY7 \n"}, 20, 80},
      {"a bare LF keeps the column", {"ab\nc"}},
  });

  // The scroll reaches the terminal as its own line feed, not as rows drawn
  // again: a few bytes, whatever the rows hold.
  Drawn drawn(25, 80);
  drawn.write(rows + at(24, 1));
  const std::string out = drawn.write("\n");
  EXPECT_EQ(visible(out), visible("\n"));
  EXPECT_EQ(drawn.difference(), "");
}

TEST(AnsiConsole, ColourDigitsConvertToAnsiNumbering) {
  // Console digit: bit 0 blue, bit 1 red, bit 2 green.
  const char* const ansi_foreground[8] = {"30", "34", "31", "35", "32", "36", "33", "37"};
  // ANSI has red in bit 0, green in bit 1 and blue in bit 2, so the three bits change places.
  // Digit 1, blue, is 34 or 44, digit 2, red, is 31 or 41, and digit 4, green, is 32 or 42.
  const char* const ansi_background[8] = {"40", "44", "41", "45", "42", "46", "43", "47"};
  for (int d = 0; d < 8; ++d) {
    if (d == 7) continue;  // 7 on 0 is the terminal's own default
    Drawn drawn(25, 80);
    // The background is the digit's complement, so the two never agree and a swap of them would
    // show. For d = 1 the console gets ESC m 1 6 and the terminal must get "0;34;43", in one
    // sequence that starts with a reset.
    const std::string out = drawn.write(std::string("\x1bm") + char('0' + d) + char('0' + 7 - d) + "x");
    EXPECT_EQ(visible(out), visible(std::string("\x1b[0;") + ansi_foreground[d] + ";" + ansi_background[7 - d] + "mx"))
        << "digit " << d;
  }
  Drawn drawn(25, 80);
  EXPECT_EQ(visible(drawn.write("\x1bm70x")), "x") << "the power-up colours are the terminal's defaults";
  expect_shown({
      {"split after each byte", {"\x1b", "m", "1", "2", "x"}},
      {"a non-digit ends it, consumed, foreground kept", {"\x1bm3Xa"}},
      {"a non-digit first ends it at once", {"\x1bm94"}},
      {"every pair", {[] {
         std::string s;
         for (int f = 0; f < 8; ++f)
           for (int b = 0; b < 8; ++b) s += at(f + 1, b * 5 + 1) + "\x1bm" + char('0' + f) + char('0' + b) + "Ab ";
         return s;
       }()}},
  });
}

TEST(AnsiConsole, SequencesSplitAcrossPieces) {
  // A piece that ends inside a sequence must leave the terminal matching the console too, and the
  // rest, coming later, must complete the sequence.
  expect_shown({
      {"ESC Y in three pieces", {"\x1bY", "%", "*", "x"}},
      {"ESC alone at a piece's end", {"A\x1b", "pB"}},
      {"ESC x in two pieces", {"\x1bx", "5"}},
  });
}

TEST(AnsiConsole, StartAndRedraw) {
  host::AnsiConsole drawing;
  std::string out;
  drawing.start(25, 80, out);
  EXPECT_EQ(visible(out), visible("\x1b[0m\x1b[?25h\x1b[?7l\x1b[1;24r\x1b[H\x1b[2J"));
  out.clear();
  drawing.start(24, 80, out);
  EXPECT_EQ(visible(out), visible("\x1b[0m\x1b[?25h\x1b[?7l\x1b[r\x1b[H\x1b[2J"));

  // Drawn anew on another size: the region set again, the cells, the cursor
  // where the console's is, clipped.
  Drawn drawn(25, 80);
  drawn.write("\x1bm24hello\x1bm70" + at(9, 19) + "x");
  drawn.redraw(40, 100);
  EXPECT_EQ(drawn.difference(), "");
  EXPECT_EQ(drawn.terminal.region_top(), 1);
  EXPECT_EQ(drawn.terminal.region_bottom(), 24);
  drawn.redraw(8, 15);
  EXPECT_EQ(drawn.difference(), "");
  EXPECT_EQ(drawn.terminal.region_bottom(), 8);
  EXPECT_EQ(drawn.terminal.row(), 8);
  EXPECT_EQ(drawn.terminal.column(), 15);
  drawn.write("\b");  // column 19 is still beyond the edge
  EXPECT_EQ(drawn.difference(), "");
}

TEST(AnsiConsole, BellsPass) {
  Drawn drawn(25, 80);
  EXPECT_EQ(visible(drawn.write("\a")), visible("\a"));
  drawn.write("a\ab\a");
  // One bell from the first piece and two from the second: bells in a single piece are not merged
  // into one.
  EXPECT_EQ(drawn.terminal.bells, 3);
}

// Random streams of sequences, controls, text and stray bytes, in random
// pieces, on terminals of several sizes: after every piece the terminal shows
// what the console does.
TEST(AnsiConsole, TheTerminalShowsTheConsole) {
  // Some tokens are unfinished on purpose: a bare ESC, ESC m without digits or with one digit take
  // whatever token comes next as their rest.
  const std::vector<std::string> tokens = {
      "\x1bx1", "\x1by1", "\x1bx5", "\x1by5", "\x1b" "E", "\x1bH", "\x1b" "A", "\x1b" "B",
      "\x1b" "C", "\x1b" "D", "\x1bJ", "\x1bK", "\x1bj", "\x1bk", "\x1bp", "\x1bq",
      "\x1bz", "\x1bm", "\x1b", "\r", "\n", "\n\n\n", "\b", "\t", "\a", "\x7f", "ab",
      "0123456789", "7", "Y", "\x1bm07", "\x1bm52", "\x1bm70", "\x1bm3", "Some text."};
  const int sizes[][2] = {{25, 80}, {30, 100}, {24, 80}, {20, 60}, {8, 15}};
  // A fixed seed gives the same streams in every run, so a failure can be repeated from its run
  // number.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat after a short period.
    // The result lies in 0 to n - 1, so n must not be 0.
    return (seed >> 16) % n;
  };
  for (int run = 0; run < 200; ++run) {
    const int rows = sizes[run % 5][0], columns = sizes[run % 5][1];
    auto drawn = std::make_unique<Drawn>(rows, columns);
    std::string stream;
    for (int t = 0; t < 200; ++t) {
      if (next(4) == 0) {
        // ESC Y with line and column bytes around their valid ranges.
        stream += "\x1bY";
        // From 1Ch to 3Ch the line runs from -3 to 29, and from 1Ch to 74h the column runs from -3
        // to 85, so both go past 1 to 25 and 1 to 80 at either end.
        stream += char(0x1C + next(0x3C - 0x1C + 1));
        stream += char(0x1C + next(0x74 - 0x1C + 1));
      } else {
        stream += tokens[next(uint32_t(tokens.size()))];
      }
    }
    for (std::size_t at_byte = 0; at_byte < stream.size();) {
      // Pieces of 1 to 12 bytes cut the sequences at arbitrary places. The last piece may ask for
      // more than is left; substr shortens it, and the loop ends once at_byte has passed the size.
      const std::size_t piece = 1 + next(12);
      drawn->write(stream.substr(at_byte, piece));
      at_byte += piece;
      // Stops the whole test at the first difference, since the pieces after it would mostly
      // repeat the same one.
      ASSERT_EQ(drawn->difference(), "") << "run " << run << " (" << rows << " x " << columns << "), after "
                                         << visible(stream.substr(0, at_byte));
    }
  }
}

}  // namespace
