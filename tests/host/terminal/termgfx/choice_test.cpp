// SPDX-License-Identifier: MIT
#include "host/terminal/termgfx/choice.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host::termgfx {
namespace {

// Environment and terminal database in, mode out.
struct ModeCase {
  // Names the row in failure output by way of PrintTo, so a failing case can be told from its
  // neighbours without counting rows.
  const char* name;
  // Rows set only the fields that matter to them; the rest keep their defaults, so the last row's
  // {} is an environment with nothing set.
  TermEnv env;
  TermSeqs seqs;
  // A pixel mode's value overrides the choice, even inside tmux. -1 leaves the choice to
  // choose_mode, and so does a value that is no mode: 9 with a sixel database still gives sixels.
  int forced;
  z100_termgfx_pixels pixels;
  // Expected apart from the pixels, because forcing a pixel mode leaves the colours as detected:
  // sixel forced in tmux-256color keeps 256 colours, and symbols forced in kitty keep direct
  // colour.
  z100_termgfx_colours colours;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ChooseMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ChooseMode, Is) {
  const ModeCase& c = GetParam();
  const z100_termgfx_mode mode = choose_mode(c.env, c.seqs, c.forced);
  // Both checks are EXPECT, so a wrong pixel mode doesn't hide a wrong colour depth in the same
  // row.
  EXPECT_EQ(mode.pixels, c.pixels);
  EXPECT_EQ(mode.colours, c.colours);
}

constexpr TermSeqs kNone{};
constexpr TermSeqs kSixel{.sixel = true};
// Also paired with tmux and screen environments, where neither capability may show through: under
// tmux-256color the result is symbols with 256 colours, although the database offers kitty
// graphics and direct colour. Only COLORTERM raises a tmux row to direct colour.
constexpr TermSeqs kKittySeqs{.kitty = true, .direct_colour = true};
constexpr TermSeqs kItermSeqs{.iterm2 = true, .direct_colour = true};
// Direct colour without any pixel protocol, to show that it raises the colours and leaves the
// pixels at symbols.
constexpr TermSeqs kDirect{.direct_colour = true};

INSTANTIATE_TEST_SUITE_P(
    Termgfx, ChooseMode,
    ::testing::Values(
        ModeCase{"plain xterm: symbols, 16 colours", {.term = "xterm"}, kNone, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"xterm-256color", {.term = "xterm-256color"}, kNone, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_256},
        ModeCase{"COLORTERM truecolor", {.term = "xterm-256color", .colorterm = "truecolor"}, kNone, -1,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"COLORTERM 24bit", {.term = "xterm", .colorterm = "24bit"}, kNone, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"the database's direct colour", {.term = "xterm-256color"}, kDirect, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"kitty by its window id", {.term = "xterm-256color", .kitty_window = true}, kNone, -1,
                 Z100_TERMGFX_KITTY, Z100_TERMGFX_COLOURS_256},
        ModeCase{"kitty by the database", {.term = "xterm-kitty"}, kKittySeqs, -1, Z100_TERMGFX_KITTY,
                 Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"iTerm2 by the database", {.term = "xterm-256color", .term_program = "iTerm.app"}, kItermSeqs, -1,
                 Z100_TERMGFX_ITERM2, Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"sixels by the database", {.term = "mlterm"}, kSixel, -1, Z100_TERMGFX_SIXEL,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"kitty before sixels", {.term = "xterm-kitty"}, {.sixel = true, .kitty = true}, -1,
                 Z100_TERMGFX_KITTY, Z100_TERMGFX_COLOURS_16},
        ModeCase{"tmux: symbols, its 256 colours", {.term = "tmux-256color", .tmux = true}, kNone, -1,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_256},
        ModeCase{"tmux inside kitty: still symbols",
                 {.term = "tmux-256color", .tmux = true, .kitty_window = true}, kKittySeqs, -1,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_256},
        ModeCase{"tmux inside foot: symbols", {.term = "screen", .tmux = true}, kSixel, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"TERM screen without TMUX", {.term = "screen.xterm-256color"}, kSixel, -1,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_256},
        ModeCase{"a screen session", {.term = "xterm", .screen = true}, kKittySeqs, -1, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"tmux's truecolor when COLORTERM says so",
                 {.term = "tmux-256color", .colorterm = "truecolor", .tmux = true}, kNone, -1,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"forced sixel in tmux", {.term = "tmux-256color", .tmux = true}, kNone, Z100_TERMGFX_SIXEL,
                 Z100_TERMGFX_SIXEL, Z100_TERMGFX_COLOURS_256},
        ModeCase{"forced symbols in kitty", {.term = "xterm-kitty"}, kKittySeqs, Z100_TERMGFX_SYMBOLS,
                 Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_DIRECT},
        ModeCase{"forced iterm2 on a plain xterm", {.term = "xterm"}, kNone, Z100_TERMGFX_ITERM2,
                 Z100_TERMGFX_ITERM2, Z100_TERMGFX_COLOURS_16},
        ModeCase{"forced kitty", {.term = "xterm"}, kNone, Z100_TERMGFX_KITTY, Z100_TERMGFX_KITTY,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"an unknown forced value chooses", {.term = "mlterm"}, kSixel, 9, Z100_TERMGFX_SIXEL,
                 Z100_TERMGFX_COLOURS_16},
        ModeCase{"no TERM at all", {}, kNone, -1, Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_16}));

// Display aspect, terminal area and cell shape in, cells out.
struct FitCase {
  const char* name;
  // Only the ratio counts: 9600 x 7200 and 3200 x 2400 both give 104 x 39 cells in the same area.
  // 0 x 0 means no known aspect, and the whole area is used.
  unsigned long display_width, display_height;
  // The area is an upper bound in cells; the cell size is in pixels, and 0 x 0 is taken as cells
  // twice as high as wide. For 4:3 in 120 x 39, 39 rows are 78 cell widths high, and 78 * 4 / 3 =
  // 104 columns fit. With 60 columns the width decides instead: 60 * 3 / 4 / 2 = 22.5, rounded to
  // 23 rows.
  unsigned columns, rows, cell_width, cell_height;
  // Neither side falls below one cell, even for a zero area or an extreme aspect. Known cell
  // pixels enter the sum: 30 rows of 8 x 20 cells are 600 pixels high, so 800 wide, which is 100
  // columns.
  Cells want;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// A fixture of its own because the parameter type differs from that of ChooseMode.
class FitCells : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitCells, Are) {
  const FitCase& c = GetParam();
  const Cells got = fit_cells(c.display_width, c.display_height, c.columns, c.rows, c.cell_width, c.cell_height);
  EXPECT_EQ(got.columns, c.want.columns);
  EXPECT_EQ(got.rows, c.want.rows);
}

// 640 x 225 at pixel aspect 15:32 and 640 x 216 at 5:8 are both 4:3 (9600 x
// 7200, 3200 x 2400 as width * aspect_x by height * aspect_y).
INSTANTIATE_TEST_SUITE_P(
    Termgfx, FitCells,
    ::testing::Values(
        FitCase{"4:3 on 1:2 cells, rows decide", 9600, 7200, 120, 39, 0, 0, {104, 39}},
        FitCase{"the same from the other frame size", 3200, 2400, 120, 39, 0, 0, {104, 39}},
        FitCase{"4:3, columns decide", 9600, 7200, 60, 39, 0, 0, {60, 23}},
        FitCase{"rounded to the nearest cell", 9600, 7200, 200, 10, 0, 0, {27, 10}},
        FitCase{"exactly the area", 4, 3, 80, 30, 1, 2, {80, 30}},
        FitCase{"square cells of known pixels", 9600, 7200, 200, 30, 10, 10, {40, 30}},
        FitCase{"tall cells of known pixels", 9600, 7200, 200, 30, 8, 20, {100, 30}},
        FitCase{"never under one cell", 9600, 7200, 1, 1, 0, 0, {1, 1}},
        FitCase{"a zero area counts as one cell", 9600, 7200, 0, 0, 0, 0, {1, 1}},
        FitCase{"a very wide image keeps one row", 100000, 1, 80, 24, 0, 0, {80, 1}},
        FitCase{"a very tall image keeps one column", 1, 100000, 80, 24, 0, 0, {1, 24}},
        FitCase{"no aspect: the whole area", 0, 0, 80, 24, 0, 0, {80, 24}}));

TEST(PlainTerminal, IsTermUnsetEmptyOrDumb) {
  EXPECT_TRUE(plain_terminal(""));
  EXPECT_TRUE(plain_terminal("dumb"));
  // "dumb-ish" guards against a prefix match: only the whole name "dumb" counts as plain.
  for (const char* term : {"xterm", "xterm-256color", "vt100", "linux", "dumb-ish", "screen"})
    EXPECT_FALSE(plain_terminal(term)) << term;
}

// The deciding variable settles the matter alone, whatever the later ones say: LC_ALL=C gives
// false although LC_CTYPE and LANG both name UTF-8.
TEST(Utf8Locale, TheFirstOfLcAllLcCtypeAndLangSetDecides) {
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    // Depends on the codeset after the dot, not on the language: "UTF-8" and "utf8" both count,
    // and a modifier such as "@latin" behind it doesn't disturb the match.
    bool utf8;
  } cases[] = {
      {"", "", "", false},                          // the C locale
      {"", "", "C", false},
      {"", "", "POSIX", false},
      {"", "", "C.UTF-8", true},
      {"", "", "en_GB.UTF-8", true},
      {"", "", "de_DE.utf8", true},
      {"", "", "sr_RS.UTF-8@latin", true},
      {"", "", "en_US.ISO-8859-1", false},
      {"", "", "ja_JP.eucJP", false},
      {"", "en_US.UTF-8", "C", true},              // LC_CTYPE over LANG
      {"C", "en_US.UTF-8", "en_US.UTF-8", false},  // LC_ALL over both
      {"", "", "en_US", false},                     // no codeset: the language's default, not UTF-8 here
  };
  // The rows have no names, so a failure prints the three values joined by "|" to identify its
  // row.
  for (const auto& c : cases)
    EXPECT_EQ(utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8) << c.lc_all << "|" << c.lc_ctype << "|" << c.lang;
}

}  // namespace
}  // namespace host::termgfx
