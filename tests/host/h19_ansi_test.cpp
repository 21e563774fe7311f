// SPDX-License-Identifier: MIT
#include "host/h19_ansi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/z100/console.h"
#include "platform/z100/crtc.h"
#include "platform/z100/video.h"

namespace {

// Shows control bytes, so a failing case reads as the bytes it is.
std::string visible(const std::string& s) {
  std::string v;
  for (const char c : s) {
    // A plain char may be signed, and 0x9B would then be negative and index before the table at u
    // >> 4. As unsigned it gives hex[9] and hex[11], so it reads \x9B.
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

// What start() sends is thrown away, so a case lists only what its own chunks bring out. One
// translator takes all the chunks, so a sequence begun in one can end in the next.
std::string translate(const std::vector<std::string>& chunks, int rows = 25, int columns = 80) {
  host::H19Ansi ansi;
  std::string out;
  ansi.start(rows, columns, out);
  out.clear();
  for (const std::string& chunk : chunks) ansi.translate(chunk, out);
  return out;
}

// The size comes last and has defaults, so only a case about another terminal has to give it.
struct Case {
  const char* what;
  std::vector<std::string> in;  // console bytes, chunk by chunk
  std::string out;              // what the terminal gets
  int rows = 25, columns = 80;
};

// Both sides go through visible(), so a mismatch prints as readable escapes and not as bytes that
// would act on the terminal running the test.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(visible(translate(c.in, c.rows, c.columns)), visible(c.out)) << c.what;
}

// Cursor motion is gathered and sent just before the next character or at the end of a chunk: in
// "x\t\tA" the stop at column 9 is skipped and only column 17 is sent. At 100 columns the
// terminal's cursor would go on to column 81 after a character in column 80, so a backspace
// follows each. 0x9B is the 8-bit form of ESC [, so with it dropped the "[2J" is plain text and
// clears nothing.
TEST(H19Ansi, TextAndControls) {
  run({
      {"text as it is", {"Enter ACORNER"}, "Enter ACORNER"},
      {"CR LF", {"Hi\r\n"}, "Hi\r\n"},
      {"bell", {"\a"}, "\a"},
      {"backspace rub-out", {"ab\b \b"}, "ab\b \b"},
      {"backspace stops at column 1", {"\b"}, ""},
      {"tab from column 1 to 9", {"\t"}, "\x1b[9G"},
      {"two tabs", {"x\t\tA"}, "x\x1b[17GA"},
      {"tab near the edge stops at column 80", {"\x1bY n\t*"}, "\x1b[80G*"},
      {"no wrap: column 80 is written again", {"\x1bY o", "ab"}, "\x1b[80Gab"},
      {"no wrap on a wider terminal either", {"\x1bY oab"}, "\x1b[80Ga\bb\b", 25, 100},
      {"other controls, DEL and 8-bit bytes never pass", {"\x01\x0e\x0b\x0c\x7f\x9b[2J"}, "[2J"},
  });
}

TEST(H19Ansi, EscapeSequences) {
  run({
      {"ESC E clears and homes", {"ab\x1b" "E"}, "ab\x1b[H\x1b[2J"},
      {"ESC H homes", {"\x1bY%*", "\x1bH"}, "\x1b[6;11H\x1b[H"},
      {"ESC H on the first row", {"ab\x1bH"}, "ab\r"},
      {"ESC B, ESC C", {"\x1b" "B\x1b" "C"}, "\x1b[2;2H"},
      {"ESC B", {"\x1b" "B"}, "\x1b[B"},
      {"ESC C", {"\x1b" "C"}, "\x1b[C"},
      {"ESC A, ESC D after moving", {"\x1bY%*", "\x1b" "A", "\x1b" "D"}, "\x1b[6;11H\x1b[A\b"},
      {"ESC A on row 1, ESC D on column 1", {"\x1b" "A\x1b" "D"}, ""},
      {"ESC K", {"\x1b" "K"}, "\x1b[K"},
      {"ESC J erases rows down to 24, not line 25", {"\x1b" "J"}, "\x1b[K\x1b[B\x1b[23M\x1b[H"},
      {"ESC J on line 24", {"\x1bY7 \x1bJ"}, "\x1b[24;1H\x1b[K"},
      {"ESC J on a terminal without line 25", {"\x1b" "J"}, "\x1b[J", 24, 80},
      {"ESC p, ESC q", {"\x1bpR\x1bq"}, "\x1b[7mR\x1b[27m"},
      {"ESC x 5, ESC y 5", {"\x1bx5\x1by5"}, "\x1b[?25l\x1b[?25h"},
      {"other modes do nothing", {"\x1bx2\x1by9\x1bx1"}, ""},
      {"ESC z", {"\x1bY%*\x1bpA\x1bz"}, "\x1b[7m\x1b[6;11HA\x1b[0m\x1b[?25h\x1b[H\x1b[2J"},
      {"unknown sequences are swallowed", {"\x1b!a\x1bQ\x1b\x1b" "b"}, "ab"},
  });
}

TEST(H19Ansi, DirectCursorAddressing) {
  run({
      {"line 6 column 11", {"\x1bY%*"}, "\x1b[6;11H"},
      {"line 25 while it is off: the line stays", {"\x1bY8%"}, "\x1b[6G"},
      {"line 25 once enabled", {"\x1bx1\x1bY8 "}, "\x1b[25;1H"},
      {"column past 80: the column stays", {"\x1bY%~"}, "\x1b[6;1H"},
      {"any byte is an argument, ESC too", {"\x1bY\x1b%"}, "\x1b[6G"},
      {"clamped to a 60 x 20 terminal", {"\x1bx1\x1bY8o"}, "\x1b[20;60H", 20, 60},
      {"clamped column only", {"\x1bY%o"}, "\x1b[6;60H", 20, 60},
      {"motions beyond a narrow edge stay on it", {"\x1bY n\b\x1b" "D"}, "\x1b[60G", 20, 60},
      {"ESC j, ESC k", {"\x1bY%*\x1bjA\x1bHB\x1bkC"}, "\x1b[6;11HA\x1b[HB\x1b[6;11HC"},
      {"ESC y 1 on line 25 moves to 24", {"\x1bx1\x1bY8 \x1by1"}, "\x1b[24;1H"},
      {"ESC k of a line-25 place after ESC y 1", {"\x1bx1\x1bY8*\x1bj\x1by1\x1bH\x1bk"}, "\x1b[24;11H"},
      {"ESC B never enters line 25", {"\x1bx1\x1bY7 \x1b" "B"}, "\x1b[24;1H"},
      {"ESC A never leaves line 25", {"\x1bx1\x1bY8 \x1b" "A"}, "\x1b[25;1H"},
  });
}

TEST(H19Ansi, LineFeeds) {
  run({
      {"line feed on line 24 scrolls the region", {"\x1bY7 \n"}, "\x1b[24;1H\n"},
      {"line feed on line 25 does nothing", {"\x1bx1\x1bY8 \r\n"}, "\x1b[25;1H"},
      {"a short terminal scrolls at its last row", {"\x1bY3 \n\nx"}, "\x1b[20;1H\n\nx", 20, 60},
      {"a bare LF keeps the column", {"ab\nc"}, "ab\nc"},
  });
}

TEST(H19Ansi, ColourDigitsConvertToAnsiNumbering) {
  // Console digit: bit 0 blue, bit 1 red, bit 2 green.
  const char* const ansi_foreground[8] = {"30", "34", "31", "35", "32", "36", "33", "37"};
  // ANSI has red in bit 0 and blue in bit 2, so the digits can't just be added to 30 or 40: digit
  // 1, blue, becomes 44 and digit 4, green, becomes 42.
  const char* const ansi_background[8] = {"40", "44", "41", "45", "42", "46", "43", "47"};
  // The background runs against the foreground, so swapping the two would show. For d = 3 the
  // input is ESC m 3 4, which wants 35 and then 42.
  for (int d = 0; d < 8; ++d) {
    const std::string in = std::string("\x1bm") + char('0' + d) + char('0' + 7 - d);
    const std::string want =
        std::string("\x1b[") + ansi_foreground[d] + "m\x1b[" + ansi_background[7 - d] + "m";
    EXPECT_EQ(visible(translate({in})), visible(want)) << "digit " << d;
  }
  // The foreground goes out as soon as its digit is in, so a bad second byte can't take it back.
  // In "94" the 9 is swallowed and ends the sequence, which leaves the 4 as text.
  run({
      {"split after each byte", {"\x1b", "m", "1", "2", "x"}, "\x1b[34m\x1b[41mx"},
      {"a non-digit ends it, consumed, foreground kept", {"\x1bm3X"}, "\x1b[35m"},
      {"a non-digit first ends it at once", {"\x1bm94"}, "4"},
  });
}

// An unfinished sequence sends nothing, but the text before it in the chunk is not held back.
TEST(H19Ansi, SequencesSplitAcrossCalls) {
  run({
      {"ESC Y in three calls", {"\x1bY", "%", "*"}, "\x1b[6;11H"},
      {"ESC alone at a chunk's end", {"A\x1b", "pB"}, "A\x1b[7mB"},
      {"ESC x in two calls", {"\x1bx", "5"}, "\x1b[?25l"},
  });
}

TEST(H19Ansi, StartAndResize) {
  host::H19Ansi ansi;
  std::string out;
  ansi.start(25, 80, out);
  EXPECT_EQ(visible(out), visible("\x1b[0m\x1b[?25h\x1b[?7l\x1b[1;24r\x1b[H\x1b[2J"));
  out.clear();
  ansi.start(24, 80, out);
  EXPECT_EQ(visible(out), visible("\x1b[0m\x1b[?25h\x1b[?7l\x1b[r\x1b[H\x1b[2J"));

  // After a resize the region is set again and the cursor put back, clamped.
  out.clear();
  ansi.translate("\x1bY(2", out);  // line 9, column 19
  out.clear();
  // Setting the region homes the terminal's cursor, so the position has to be sent after it.
  ansi.resize(40, 100, out);
  EXPECT_EQ(visible(out), visible("\x1b[1;24r\x1b[9;19H"));
  out.clear();
  // Only the sent position is clamped, 9;19 to 8;15. The console's own column stays 19, which the
  // backspace below relies on.
  ansi.resize(8, 15, out);
  EXPECT_EQ(visible(out), visible("\x1b[r\x1b[8;15H"));
  out.clear();
  ansi.translate("\b", out);  // column 18 is still beyond the edge
  EXPECT_EQ(visible(out), "");
}

// The translator follows the cursor exactly as the emulated console moves it,
// whatever arrives: random streams of sequences, controls, text and stray
// bytes, compared after every byte.
TEST(H19Ansi, CursorFollowsTheConsole) {
  // Some tokens are cut short on purpose: a lone ESC or "ESC m" takes its arguments from whatever
  // token comes next.
  const std::vector<std::string> tokens = {
      "\x1bx1", "\x1by1", "\x1bx5", "\x1by5", "\x1b" "E", "\x1bH", "\x1b" "A", "\x1b" "B",
      "\x1b" "C", "\x1b" "D", "\x1bJ", "\x1bK", "\x1bj", "\x1bk", "\x1bp", "\x1bq",
      "\x1bz", "\x1bm", "\x1b", "\r", "\n", "\n\n\n", "\b", "\t", "\a", "\x7f", "ab",
      "0123456789", "7", "Y"};
  platform::Video video;
  platform::Crtc crtc;
  // The seed is fixed, so a failure's run and token numbers lead to the same bytes every time.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The high bits are used because the low bits of such a generator repeat after a short period.
    return (seed >> 16) % n;
  };
  // The console and the translator are both new in each run, so they start together.
  for (int run = 0; run < 300; ++run) {
    platform::Console console(video, crtc);
    host::H19Ansi ansi;
    std::string out;
    ansi.start(25, 80, out);
    for (int t = 0; t < 200; ++t) {
      std::string token;
      if (next(4) == 0) {
        // ESC Y with line and column bytes around their valid ranges.
        token = "\x1bY";
        // Valid line bytes are 0x20 to 0x38 and column bytes 0x20 to 0x6F. Each draw runs a few
        // values past both ends, so refused arguments turn up as well.
        token += char(0x1C + next(0x3C - 0x1C + 1));
        token += char(0x1C + next(0x74 - 0x1C + 1));
      } else {
        token = tokens[next(uint32_t(tokens.size()))];
      }
      // Going byte by byte also compares the two in the middle of a sequence. The first difference
      // ends the test, since the positions after it would mean nothing.
      for (const char c : token) {
        console.write(uint8_t(c));
        out.clear();
        ansi.translate(std::string_view(&c, 1), out);
        ASSERT_EQ(ansi.row(), console.row()) << "run " << run << " token " << t;
        ASSERT_EQ(ansi.column(), console.column()) << "run " << run << " token " << t;
        ASSERT_EQ(ansi.line25(), console.line25()) << "run " << run << " token " << t;
      }
    }
  }
}

}  // namespace
