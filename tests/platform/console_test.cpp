// SPDX-License-Identifier: MIT
#include "platform/z100/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"

namespace platform {
namespace {

// ESC Y with the line and column as the console takes them: number + 31.
std::string at(int line, int column) {
  return std::string("\x1bY") + char(line + 31) + char(column + 31);
}

std::size_t offset_of(int row, int column, int line) {
  return std::size_t(row - 1) * kRowStride + std::size_t(column - 1) + std::size_t(line) * kBytesPerLine;
}

// gtest builds a new fixture for each test, so every test and every parameter starts from a
// console at power-up.
class ConsoleTest : public ::testing::Test {
 protected:
  // Bytes go in one at a time and the parser keeps its state between calls, so a sequence may be
  // cut off at the end of one push and completed by the next.
  void push(std::string_view bytes) {
    for (const char c : bytes) con.write(uint8_t(c));
  }
  uint8_t byte(Plane p, std::size_t offset) const { return video.plane(p)[offset]; }
  // Every byte of [from, to) in plane p equals value.
  bool all_of(Plane p, std::size_t from, std::size_t to, uint8_t value) const {
    const auto& plane = video.plane(p);
    // Iterator offsets are signed, hence the casts from size_t.
    return std::all_of(plane.begin() + long(from), plane.begin() + long(to),
                       [value](uint8_t b) { return b == value; });
  }
  // The result is 80 characters long whatever the row holds; blank cells come back as spaces.
  std::string row_text(int row) const {
    std::string s;
    for (int c = 1; c <= Console::kColumns; ++c) s += con.cell(row, c);
    return s;
  }

  Video video;
  Crtc crtc;
  // Declared last because members are built in order of declaration, and the console needs the
  // video memory and the controller it is given.
  Console con{video, crtc};
};

// ---------------------------------------------------------------------------
// Bytes in, cursor out.

struct CursorCase {
  const char* name;
  std::string input;
  // The expected cursor, counted from 1.
  int row, column;
};

// gtest finds PrintTo by the type of its argument. Without it a failure would print the raw
// contents of the case, escape codes and all.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorMotion : public ConsoleTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorMotion, EndsAt) {
  push(GetParam().input);
  EXPECT_EQ(con.row(), GetParam().row) << GetParam().name;
  EXPECT_EQ(con.column(), GetParam().column) << GetParam().name;
}

// Five characters more than a row holds.
const std::string k85(85, 'x');

// ESC is split from a following A to F, as in "\x1b" "A", because a hex escape swallows each hex
// digit after it; letters such as H or j need no split. Tab stops lie at 9, 17 and so on to 73,
// and past 73 a tab goes to column 80. A position with one bad half still moves by the good half.
// The tests are named by index because the case names contain spaces, which gtest does not accept
// in a test name.
INSTANTIATE_TEST_SUITE_P(
    Console, CursorMotion,
    ::testing::Values(
        CursorCase{"printables move right", "abc", 1, 4},
        CursorCase{"CR to column 1", "abc\r", 1, 1},
        CursorCase{"LF keeps the column", "ab\n\n", 3, 3},
        CursorCase{"LF on line 24 stays on 24", at(24, 5) + "\n\n", 24, 5},
        CursorCase{"LF on line 25 does nothing", "\x1bx1" + at(25, 7) + "\n", 25, 7},
        CursorCase{"BS one left", "abc\b", 1, 3},
        CursorCase{"BS stops at column 1", "a\b\b\b", 1, 1},
        CursorCase{"TAB from 1", "\t", 1, 9},
        CursorCase{"TAB from 8", at(1, 8) + "\t", 1, 9},
        CursorCase{"TAB from a stop", at(1, 9) + "\t", 1, 17},
        CursorCase{"TAB from 73 stops at 80", at(1, 73) + "\t", 1, 80},
        CursorCase{"TAB at 80 stays", at(1, 80) + "\t", 1, 80},
        CursorCase{"no wrap at column 80", k85, 1, 80},
        CursorCase{"BEL and other controls do not move", "\a\x01\x7f\x80", 1, 1},
        CursorCase{"ESC Y", at(5, 10), 5, 10},
        CursorCase{"ESC Y bottom right", at(24, 80), 24, 80},
        CursorCase{"ESC Y line 25 while off keeps the row", at(3, 7) + at(25, 2), 3, 2},
        CursorCase{"ESC Y line 25 while on", "\x1bx1" + at(25, 2), 25, 2},
        CursorCase{"ESC Y line 26 keeps the row", "\x1bx1" + at(3, 7) + at(26, 2), 3, 2},
        CursorCase{"ESC Y line 0 keeps the row", at(3, 7) + at(0, 2), 3, 2},
        CursorCase{"ESC Y column 81 keeps the column", at(3, 7) + at(9, 81), 9, 7},
        CursorCase{"ESC Y column 0 keeps the column", at(3, 7) + at(9, 0), 9, 7},
        CursorCase{"ESC A stops at 1", at(2, 4) + "\x1b" "A\x1b" "A", 1, 4},
        CursorCase{"ESC B stops at 24", at(23, 4) + "\x1b" "B\x1b" "B", 24, 4},
        CursorCase{"ESC B stays on 25", "\x1bx1" + at(25, 4) + "\x1b" "B", 25, 4},
        CursorCase{"ESC A stays on 25", "\x1bx1" + at(25, 4) + "\x1b" "A", 25, 4},
        CursorCase{"ESC C stops at 80", at(1, 79) + "\x1b" "C\x1b" "C", 1, 80},
        CursorCase{"ESC D stops at 1", at(1, 2) + "\x1b" "D\x1b" "D", 1, 1},
        CursorCase{"ESC H home", at(12, 34) + "\x1bH", 1, 1},
        CursorCase{"ESC j / ESC k", at(5, 10) + "\x1bj" + at(20, 3) + "\x1bk", 5, 10},
        CursorCase{"ESC k from line 25 once it is off", "\x1bx1" + at(25, 6) + "\x1bj\x1by1\x1bk", 24, 6},
        CursorCase{"ESC y 1 takes the cursor off line 25", "\x1bx1" + at(25, 6) + "\x1by1", 24, 6},
        CursorCase{"ESC E homes", at(7, 7) + "\x1b" "E", 1, 1},
        CursorCase{"ESC z homes", at(7, 7) + "\x1bz", 1, 1},
        CursorCase{"unknown sequence eats one byte only", "\x1bQab", 1, 3},
        CursorCase{"ESC x with a non-digit is swallowed", "\x1bxQ", 1, 1}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Bytes in, cells out.

TEST_F(ConsoleTest, TextGridFollowsOutput) {
  push("Hi\tthere\r\nX");
  // The tab takes the cursor from column 3 to column 9, leaving six blanks after "Hi".
  EXPECT_EQ(row_text(1).substr(0, 14), "Hi      there ");
  EXPECT_EQ(con.cell(2, 1), 'X');
  EXPECT_EQ(con.cell(2, 2), ' ');
}

TEST_F(ConsoleTest, ColumnEightyIsOverwritten) {
  // 79 dots bring the cursor to column 80, where a, b and c are drawn on top of one another.
  push(std::string(79, '.') + "abc");
  EXPECT_EQ(con.cell(1, 79), '.');
  EXPECT_EQ(con.cell(1, 80), 'c');
  EXPECT_EQ(con.cell(2, 1), ' ');  // nothing wrapped
  // The glyph in column 80 is the last one written, not a mix.
  for (int line = 0; line < 8; ++line) EXPECT_EQ(byte(kGreen, offset_of(1, 80, line)), glyph('c')[line]);
}

// Covers an unknown letter, ESC after ESC, modes that do not exist, a cursor position and a colour
// change. Neither the sequences nor their arguments may appear as characters.
TEST_F(ConsoleTest, SequencesAreNeverDrawn) {
  push("\x1b!\x1b\x1b\x1b" "E" "\x1bx9\x1by7" + at(1, 1) + "\x1bm12");
  for (int r = 1; r <= Console::kRows; ++r) EXPECT_EQ(row_text(r), std::string(80, ' ')) << "row " << r;
  // Setting background 2 paints nothing by itself: the red plane stays clear until something is
  // drawn or erased.
  for (const Plane p : {kBlue, kRed, kGreen}) EXPECT_TRUE(all_of(p, 0, kPlaneSize, 0x00)) << p;
  EXPECT_EQ(con.background(), 2);  // the last sequence did act
}

TEST_F(ConsoleTest, EraseToEndOfLine) {
  // The cursor stands on the "c", and the erase includes the cell under the cursor.
  push("abcdef" + at(1, 3) + "\x1bK");
  EXPECT_EQ(row_text(1).substr(0, 6), "ab    ");
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.column(), 3);
  // The erase covers the ninth line of the cell as well as the eight glyph lines.
  for (int line = 0; line < 9; ++line) EXPECT_EQ(byte(kRed, offset_of(1, 3, line)), 0) << line;
  EXPECT_EQ(byte(kRed, offset_of(1, 2, 0)), glyph('b')[0]);
}

TEST_F(ConsoleTest, EraseToEndOfScreen) {
  push("\x1bx1");
  for (int r = 1; r <= 25; ++r) push(at(r, 1) + "abc");
  push(at(10, 2) + "\x1bJ");
  EXPECT_EQ(row_text(9).substr(0, 3), "abc");
  EXPECT_EQ(row_text(10).substr(0, 3), "a  ");
  for (int r = 11; r <= 24; ++r) EXPECT_EQ(row_text(r).substr(0, 3), "   ") << r;
  EXPECT_EQ(row_text(25).substr(0, 3), "abc");  // line 25 is not part of it
  for (int line = 0; line < 8; ++line) EXPECT_EQ(byte(kBlue, offset_of(25, 1, line)), glyph('a')[line]);
  // The range runs from the first byte of row 11 to the last byte before row 25, so it includes
  // the bytes of each row beyond its 80 columns.
  EXPECT_TRUE(all_of(kBlue, offset_of(11, 1, 0), offset_of(25, 1, 0), 0x00));

  // On line 25 it erases the rest of line 25 only.
  push(at(25, 2) + "\x1bJ");
  // The cursor is at column 2 of row 25, so its "a" survives and the rows above are left alone.
  EXPECT_EQ(row_text(25).substr(0, 3), "a  ");
  EXPECT_EQ(row_text(9).substr(0, 3), "abc");
}

// ---------------------------------------------------------------------------
// Bytes in, planes out.

TEST_F(ConsoleTest, GlyphLandsInColourBitsOfEachPlane) {
  const auto& g = glyph('A');
  ASSERT_NE(std::count(g.begin(), g.end(), 0), 8);  // the glyph has pixels to check
  // The first digit after ESC m is the foreground, the second the background. Colours are bit sets
  // with blue 1, red 2 and green 4, so 41 is green on blue.
  push("\x1bm41" + at(2, 3) + "A");  // green on blue
  EXPECT_EQ(con.foreground(), 4);
  EXPECT_EQ(con.background(), 1);
  for (int line = 0; line < 8; ++line) {
    const std::size_t at_line = offset_of(2, 3, line);
    // A plane in the foreground alone gets the glyph, one in the background alone gets its
    // complement, and one in neither gets zeros.
    EXPECT_EQ(byte(kGreen, at_line), g[line]) << line;
    EXPECT_EQ(byte(kBlue, at_line), uint8_t(~g[line])) << line;
    EXPECT_EQ(byte(kRed, at_line), 0) << line;
  }
  const std::size_t blank = offset_of(2, 3, 8);  // the cell's ninth line
  // No glyph reaches the ninth line, so it is solid background: 0xFF in blue and 0 in the others.
  EXPECT_EQ(byte(kGreen, blank), 0);
  EXPECT_EQ(byte(kBlue, blank), 0xFF);
  EXPECT_EQ(byte(kRed, blank), 0);
  // Neighbouring cells are untouched.
  EXPECT_EQ(byte(kGreen, offset_of(2, 2, 0)), 0);
  EXPECT_EQ(byte(kGreen, offset_of(2, 4, 0)), 0);
  EXPECT_EQ(byte(kGreen, offset_of(2, 3, 9)), 0);
}

TEST_F(ConsoleTest, ReverseVideoSwapsColoursOfDrawnCharacters) {
  const auto& g = glyph('W');
  push("\x1bm21\x1bpW\x1bqW");  // red on blue, then reversed: blue on red
  EXPECT_FALSE(con.reverse());
  // Reverse is a flag applied when a character is drawn. The first W stays reversed after the flag
  // is cleared, and foreground 2 on background 1 never changed.
  EXPECT_EQ(con.foreground(), 2);  // the colours themselves are kept
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(byte(kBlue, offset_of(1, 1, line)), g[line]) << line;
    EXPECT_EQ(byte(kRed, offset_of(1, 1, line)), uint8_t(~g[line])) << line;
    EXPECT_EQ(byte(kRed, offset_of(1, 2, line)), g[line]) << line;
    EXPECT_EQ(byte(kBlue, offset_of(1, 2, line)), uint8_t(~g[line])) << line;
  }
  // The ninth line follows the flag too: red below the reversed W, blue below the normal one.
  EXPECT_EQ(byte(kRed, offset_of(1, 1, 8)), 0xFF);
  EXPECT_EQ(byte(kBlue, offset_of(1, 2, 8)), 0xFF);
}

TEST_F(ConsoleTest, ClearScreenFillsEveryPlaneWithBackgroundAndHomes) {
  push("hello" + at(20, 40) + "world");
  video.plane(kGreen)[0xFFFF] = 0x5A;  // beyond the text rows too
  push("\x1bm25\x1b" "E");             // red on cyan: blue and green set
  // Background 5 is blue 1 + green 4, so those two planes are filled with ones over their full
  // size and red with zeros.
  EXPECT_TRUE(all_of(kBlue, 0, kPlaneSize, 0xFF));
  EXPECT_TRUE(all_of(kGreen, 0, kPlaneSize, 0xFF));
  EXPECT_TRUE(all_of(kRed, 0, kPlaneSize, 0x00));
  EXPECT_EQ(row_text(1), std::string(80, ' '));
  EXPECT_EQ(row_text(20), std::string(80, ' '));
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.column(), 1);
  EXPECT_EQ(con.background(), 5);
}

TEST_F(ConsoleTest, ScrollMovesPlaneMemoryUpOneRow) {
  push("\x1bx1");
  // Row r gets one letter at column r, from A in row 1 to Y in row 25. A row moved to the wrong
  // place or a shifted column would then show up in the checks below.
  for (int r = 1; r <= 25; ++r) push(at(r, r) + char('A' + r - 1));
  std::vector<std::vector<uint8_t>> before;
  // The copies are looked up later as before[p], so this loop has to go through the planes in the
  // order of their enum values.
  for (const Plane p : {kBlue, kRed, kGreen}) before.emplace_back(video.plane(p).begin(), video.plane(p).end());
  const uint16_t start = crtc.geometry().start;

  push("\x1bm74" + at(24, 1) + "\n");  // white on green; LF on line 24 scrolls
  EXPECT_EQ(con.row(), 24);
  EXPECT_EQ(crtc.geometry().start, start);  // the display start stays where it was
  for (const Plane p : {kBlue, kRed, kGreen}) {
    const auto& now = video.plane(p);
    // Old row 2 is at offset 0, old row 24 at row 23.
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 23 * kRowStride, before[p].begin() + kRowStride)) << p;
    // The new row 24 is the background colour, all of its 2048 bytes.
    EXPECT_TRUE(all_of(p, 23 * kRowStride, 24 * kRowStride, p == kGreen ? 0xFF : 0x00)) << p;
    // Row 25 stays.
    EXPECT_TRUE(std::equal(now.begin() + 24 * kRowStride, now.end(), before[p].begin() + 24 * kRowStride)) << p;
  }
  // The text grid has to move along with the planes: B was at row 2, column 2, and X at row 24,
  // column 24.
  EXPECT_EQ(con.cell(1, 2), 'B');
  EXPECT_EQ(con.cell(23, 24), 'X');
  EXPECT_EQ(row_text(24), std::string(80, ' '));
  EXPECT_EQ(con.cell(25, 25), 'Y');

  // LF on line 25 moves nothing at all.
  std::vector<uint8_t> green(video.plane(kGreen).begin(), video.plane(kGreen).end());
  push(at(25, 1) + "\n");
  EXPECT_TRUE(std::equal(green.begin(), green.end(), video.plane(kGreen).begin()));
  EXPECT_EQ(con.cell(1, 2), 'B');
}

// ---------------------------------------------------------------------------
// Modes and the controller.

TEST_F(ConsoleTest, LineTwentyFiveModeSetsControllerRows) {
  // R6 is the number of character rows displayed, 24 or 25. At nine lines a row, 25 rows make a
  // height of 225.
  EXPECT_EQ(crtc.reg(6), 0x18);
  push("\x1bx1");
  EXPECT_TRUE(con.line25());
  EXPECT_EQ(crtc.reg(6), 0x19);
  EXPECT_EQ(crtc.geometry().height, 225u);
  push("\x1by1");
  EXPECT_FALSE(con.line25());
  EXPECT_EQ(crtc.reg(6), 0x18);
}

// Mode 5 is inverted: setting it with ESC x hides the cursor, and ESC y brings it back.
TEST_F(ConsoleTest, CursorMode) {
  push("\x1bx5");
  EXPECT_FALSE(con.cursor_shown());
  push("\x1bx3\x1by3");  // other modes change nothing
  EXPECT_FALSE(con.cursor_shown());
  push("\x1by5");
  EXPECT_TRUE(con.cursor_shown());
}

struct ColourCase {
  const char* input;
  int fg, bg;
  // Shows whether the byte after a bad digit was swallowed with the sequence or drawn as text.
  char first_cell;  // what the sequence left in cell (1,1)
};

// PrintToString writes the ESC byte as an escape, so a failing case can be read.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.input)); }

class TextColours : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TextColours, Set) {
  push(GetParam().input);
  EXPECT_EQ(con.foreground(), GetParam().fg);
  EXPECT_EQ(con.background(), GetParam().bg);
  EXPECT_EQ(con.cell(1, 1), GetParam().first_cell);
}

// Digits run from 0 to 7, and 7 on 0 are the colours at power-up. In "38Z" the 3 becomes the
// foreground, the 8 is refused and swallowed, the background stays 0 and the Z is drawn.
INSTANTIATE_TEST_SUITE_P(Console, TextColours,
                         ::testing::Values(ColourCase{"\x1bm70", 7, 0, ' '},
                                           ColourCase{"\x1bm36", 3, 6, ' '},
                                           ColourCase{"\x1bm9", 7, 0, ' '},     // bad foreground ends it
                                           ColourCase{"\x1bm9X", 7, 0, 'X'},    // ... and only eats itself
                                           ColourCase{"\x1bm38", 3, 0, ' '},    // bad background: fg set
                                           ColourCase{"\x1bm38Z", 3, 0, 'Z'},
                                           ColourCase{"\x1bm", 7, 0, ' '}));  // still waiting

TEST_F(ConsoleTest, ResetSequenceRestoresPowerUp) {
  push("\x1bm35\x1bp\x1bx5\x1bx1" + at(25, 9) + "text\x1bj");
  // The registers are set behind the console's back, so the reset has to write them again and
  // cannot rely on what it last set itself. R12 and R13 together move the display start to 0x1234.
  crtc.set_reg(6, 0x0F);
  crtc.set_reg(9, 0x0F);
  crtc.set_reg(12, 0x12);
  crtc.set_reg(13, 0x34);
  push("\x1bz");
  for (std::size_t n = 0; n < Crtc::kConsoleValues.size(); ++n)
    EXPECT_EQ(crtc.reg(n), Crtc::kConsoleValues[n]) << "R" << n;
  EXPECT_EQ(crtc.geometry().start, 0);
  EXPECT_EQ(con.foreground(), 7);
  EXPECT_EQ(con.background(), 0);
  EXPECT_FALSE(con.reverse());
  EXPECT_TRUE(con.cursor_shown());
  EXPECT_FALSE(con.line25());
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.column(), 1);
  EXPECT_EQ(row_text(25), std::string(80, ' '));
  for (const Plane p : {kBlue, kRed, kGreen}) EXPECT_TRUE(all_of(p, 0, kPlaneSize, 0x00)) << p;
  push(at(25, 1));  // line 25 is off again
  EXPECT_EQ(con.row(), 1);
  // ESC j had saved row 25, column 13, just after "text". Had it survived, the cursor would leave
  // column 1 here.
  push("\x1bk");  // the saved position went with the reset
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.column(), 1);
}

// reset() restores the same state as ESC z but does not call the before-clear hook, which ESC z
// does.
TEST_F(ConsoleTest, ResetClearsEverythingWithoutTheHook) {
  bool hook_ran = false;
  con.set_before_clear([&] { hook_ran = true; });
  push("\x1bm12\x1bx1\x1bx5" + at(3, 3) + "abc\x1bY");  // ends mid-sequence
  con.reset();
  EXPECT_FALSE(hook_ran);
  EXPECT_EQ(con.foreground(), 7);
  EXPECT_EQ(con.background(), 0);
  EXPECT_FALSE(con.line25());
  EXPECT_TRUE(con.cursor_shown());
  EXPECT_EQ(crtc.reg(6), 0x18);
  for (const Plane p : {kBlue, kRed, kGreen}) EXPECT_TRUE(all_of(p, 0, kPlaneSize, 0x00)) << p;
  push("Q");  // the parser is idle again: Q is drawn, not taken as a line
  EXPECT_EQ(con.cell(1, 1), 'Q');
}

// What the terminal redraws a screen from: each cell's colours as drawn,
// reverse video applied, following erases and the scroll.
struct CellColourCase {
  const char* name;
  std::string bytes;
  int row, column;
  // Colours 2 on 5 are stored as 0x52.
  uint8_t colours;  // foreground | background << 4
};
void PrintTo(const CellColourCase& c, std::ostream* os) { *os << c.name; }

class CellColours : public ConsoleTest, public ::testing::WithParamInterface<CellColourCase> {};

TEST_P(CellColours, Are) {
  push(GetParam().bytes);
  // The casts make gtest print numbers, since a uint8_t would be shown as a character.
  EXPECT_EQ(int(con.colours(GetParam().row, GetParam().column)), int(GetParam().colours));
}

// A drawn cell keeps the colours of the moment it was drawn. An erased cell has the background in
// both halves, so erasing with background 5 gives 0x55. In the last two cases an A in 1 on 6 moves
// up to row 23 as 0x61, and the new row 24 is filled with 0x66.
INSTANTIATE_TEST_SUITE_P(
    Console, CellColours,
    ::testing::Values(
        CellColourCase{"power-up: blank cells in background 0", "", 5, 5, 0x00},
        CellColourCase{"drawn in the current colours", "\x1bm25" "A", 1, 1, 0x52},
        CellColourCase{"reverse swaps them", "\x1bm25\x1bp" "A", 1, 1, 0x25},
        CellColourCase{"a cell not drawn keeps its old colours", "\x1bm25" "A", 1, 2, 0x00},
        CellColourCase{"erase to end of line: background on both", "\x1bm25" "AB\r\x1bK", 1, 2, 0x55},
        CellColourCase{"erase to end of screen reaches the rows below", "\x1bm63\x1bJ", 9, 40, 0x33},
        CellColourCase{"clear screen: background on both", "A\x1bm14\x1b" "E", 1, 1, 0x44},
        CellColourCase{"the scroll moves them up a row", at(24, 1) + "\x1bm16" "A\x1bm70\n", 23, 1, 0x61},
        CellColourCase{"and blanks line 24 in the background", at(24, 1) + "\x1bm16" "A\n", 24, 1, 0x66}));

// The hook runs before the sequence acts: the screen, cursor, colours and
// controller are still as the program left them.
class BeforeClear : public ConsoleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BeforeClear, SeesTheOldScreen) {
  // Green on red at row 3, column 5; drawing the A leaves the cursor at column 6.
  push("\x1bx1\x1bm42" + at(3, 5) + "A");
  // Plain copies made while the hook runs, because the sequence wipes the screen and the cursor
  // before push returns.
  struct Seen {
    uint8_t green, red;
    int row, column, fg;
    uint8_t r6;
  };
  std::optional<Seen> seen;
  // The hook holds a reference to the local variable seen, while the console outlives this test
  // body, so nothing may trigger a clear after the body ends.
  con.set_before_clear([&] {
    seen = Seen{byte(kGreen, offset_of(3, 5, 0)), byte(kRed, offset_of(3, 5, 0)), con.row(), con.column(),
                con.foreground(), crtc.reg(6)};
  });
  push(GetParam());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->green, glyph('A')[0]);
  // Green holds the glyph line and red its complement, so at least one of the two is nonzero even
  // if the top line of the glyph is empty.
  EXPECT_EQ(seen->red, uint8_t(~glyph('A')[0]));
  EXPECT_EQ(seen->row, 3);
  EXPECT_EQ(seen->column, 6);
  EXPECT_EQ(seen->fg, 4);
  EXPECT_EQ(seen->r6, 0x19);
  EXPECT_EQ(byte(kGreen, offset_of(3, 5, 0)), 0);  // and afterwards it is gone
}

// The two sequences that clear the whole screen, ESC E and ESC z.
INSTANTIATE_TEST_SUITE_P(Console, BeforeClear, ::testing::Values("\x1b" "E", "\x1bz"));

// ---------------------------------------------------------------------------
// Bytes in, reports of what changed out.

// The changes as one line: "clear", "scroll N", the spans of the rows
// ("ROWS:FIRST-LAST", rows with the same span together), "cursor", "mode",
// "line25", "bells N".
std::string describe(const ConsoleChanges& ch) {
  // The parts come out in a fixed order, whatever order the changes happened in, so the expected
  // strings must follow it too.
  std::string s;
  const auto add = [&s](const std::string& word) { s += (s.empty() ? "" : " ") + word; };
  if (ch.cleared) add("clear");
  if (ch.scrolled) add("scroll " + std::to_string(ch.scrolled));
  for (int r = 1; r <= Console::kRows; ++r) {
    const ConsoleChanges::Span span = ch.rows[std::size_t(r - 1)];
    // A row without changes is left out, and it also ends a run of rows with equal spans.
    if (span.empty()) continue;
    // last counts from 1, so ch.rows[last] is the row after it. The bound is tested first, which
    // keeps the index inside the array when the run reaches row 25.
    int last = r;
    while (last < Console::kRows && ch.rows[std::size_t(last)] == span) ++last;
    add((last == r ? std::to_string(r) : std::to_string(r) + "-" + std::to_string(last)) + ":" +
        std::to_string(span.first) + "-" + std::to_string(span.last));
    // Skips the rows already reported; the loop then goes on with the one after them. After a
    // clear, all 25 rows come out as the single word "1-25:1-80".
    r = last;
  }
  if (ch.cursor_moved) add("cursor");
  if (ch.cursor_mode) add("mode");
  if (ch.line25) add("line25");
  if (ch.bells) add("bells " + std::to_string(ch.bells));
  return s;
}

struct ChangesCase {
  const char* name;
  std::string before;  // written, and its changes forgotten
  std::string bytes;
  // An empty string means that nothing may be reported, and that any() must be false.
  const char* changes;
};
void PrintTo(const ChangesCase& c, std::ostream* os) { *os << c.name; }

class Changes : public ConsoleTest, public ::testing::WithParamInterface<ChangesCase> {};

TEST_P(Changes, Reported) {
  push(GetParam().before);
  // Drops what the set-up changed, so that only the bytes under test are reported.
  con.forget_changes();
  push(GetParam().bytes);
  EXPECT_EQ(describe(con.changes()), GetParam().changes) << GetParam().name;
  // any() is checked against the text in both directions: true when there is something to
  // describe, false when there is not.
  EXPECT_EQ(con.changes().any(), *GetParam().changes != 0) << GetParam().name;
}

// A row keeps a single span from its first to its last changed cell: writing columns 10 and 11 and
// then column 2 gives 2-11, with the untouched cells between included. A scroll moves spans up
// with their rows and drops that of row 1, and it marks the whole of row 24 as changed. After 30
// line feeds the count stops at 24, when none of the old rows are left. The cursor is not reported
// there, since it is still at row 24, column 1.
INSTANTIATE_TEST_SUITE_P(
    Console, Changes,
    ::testing::Values(
        ChangesCase{"text: its cells, the cursor", "", "abc", "1:1-3 cursor"},
        ChangesCase{"cells merged per row", at(3, 10), "xy" + at(3, 2) + "z" + at(5, 1) + "w", "3:2-11 5:1-1 cursor"},
        ChangesCase{"column 80 written again", at(1, 80), "abc", "1:80-80"},
        ChangesCase{"motions move the cursor only", "", "\x1bY%*\x1b" "A\x1b" "C\r\t\b\n", "cursor"},
        ChangesCase{"a motion that cannot move is none", "", "\x1b" "A\x1b" "D\b\x1bH", ""},
        ChangesCase{"colours and reverse change no cell", "", "\x1bm12\x1bp\x1bq", ""},
        ChangesCase{"bells", "", "\a\a", "bells 2"},
        ChangesCase{"other controls and unknown sequences: nothing", "", "\x01\x7f\x80\x1bQ\x1bx3", ""},
        ChangesCase{"ESC K: the rest of the line", "abcdef" + at(1, 3), "\x1bK", "1:3-80"},
        ChangesCase{"ESC J: the rest of the line and the rows to 24", at(10, 2), "\x1bJ", "10:2-80 11-24:1-80"},
        ChangesCase{"ESC E: every cell", "abc", "\x1b" "E", "clear 1-25:1-80 cursor"},
        ChangesCase{"ESC E drops the cells before it", "", "abc\x1b" "E", "clear 1-25:1-80 cursor"},
        ChangesCase{"ESC z: every cell and the modes", "\x1bx1\x1bx5abc", "\x1bz", "clear 1-25:1-80 cursor mode line25"},
        ChangesCase{"line feed on 24: the cells before move up with their row", at(24, 1), "ab\nc",
                    "scroll 1 23:1-2 24:1-80 cursor"},
        ChangesCase{"a scroll after a clear", "", "ab\x1b" "E" + at(24, 1) + "\n", "clear scroll 1 1-25:1-80 cursor"},
        ChangesCase{"row 1 goes with the scroll", at(24, 1), at(1, 1) + "x" + at(24, 1) + "\n", "scroll 1 24:1-80 cursor"},
        ChangesCase{"scrolls count to 24", at(24, 1), std::string(30, '\n'), "scroll 24 1-24:1-80"},
        ChangesCase{"line feed on 25 scrolls nothing", "\x1bx1" + at(25, 1), "\n", ""},
        ChangesCase{"line 25 on: row 25 shown", "", "\x1bx1", "25:1-80 line25"},
        ChangesCase{"line 25 off: hidden, the cursor off it", "\x1bx1" + at(25, 4), "\x1by1", "25:1-80 cursor line25"},
        ChangesCase{"line 25 on again while on: nothing", "\x1bx1", "\x1bx1", ""},
        ChangesCase{"mode 5: the cursor hidden", "", "\x1bx5", "mode"}),
    [](const ::testing::TestParamInfo<ChangesCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ConsoleTest, ResetLeavesNothingToReport) {
  push("\x1bx1abc\a");
  // Makes sure there are changes pending, or the check after the reset would prove nothing.
  ASSERT_TRUE(con.changes().any());
  con.reset();
  // ESC z reports a clear and 25 changed rows; reset() clears the screen too but leaves the report
  // empty.
  EXPECT_FALSE(con.changes().any());
}

}  // namespace
}  // namespace platform
