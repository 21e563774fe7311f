// SPDX-License-Identifier: MIT
#include "host/terminal/termgfx/choice.h"

#include <string>

namespace host::termgfx {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

bool plain_terminal(std::string_view term) { return term.empty() || term == "dumb"; }

bool utf8_locale(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang) {
  const std::string_view name = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
  // LANGUAGE_TERRITORY.CODESET@MODIFIER: the codeset, compared as glibc
  // normalises it (case and punctuation aside).
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string plain;
  for (const char c : codeset)
    if (c != '-' && c != '_') plain += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return plain == "utf8";
}

// chafa 1.12 has no helper that picks the best mode for a terminal, so the
// choice is made here, from the environment and from what chafa's terminal
// database (chafa_term_db_detect on the same environment) says the terminal
// has:
//  - Inside a terminal multiplexer (TMUX or STY set, or TERM screen* or tmux*)
//    block symbols: image sequences would have to pass through the
//    multiplexer, which drops or misplaces them, and its panes redraw text only.
//  - Else kitty images in kitty (KITTY_WINDOW_ID set, or the database has the
//    kitty image sequence, as it does for TERM xterm-kitty); iTerm2 images
//    where the database has that sequence (TERM_PROGRAM iTerm.app); sixels
//    where it has them (mlterm, foot, ...).
//  - Else block symbols.
// Block symbols take 24-bit colour where COLORTERM says truecolor or 24bit or
// the database has the direct-colour sequence, 256 colours where TERM says
// 256color, else the 16 colours every colour terminal has (which hold the
// machine's eight exactly). The user's --term-graphics picks the image kind
// over all of this; the colours are still the terminal's.
z100_termgfx_mode choose_mode(const TermEnv& env, const TermSeqs& seqs, int forced) {
  z100_termgfx_mode mode{Z100_TERMGFX_SYMBOLS, Z100_TERMGFX_COLOURS_16};
  const bool multiplexer = env.tmux || env.screen || starts_with(env.term, "screen") || starts_with(env.term, "tmux");
  if (env.colorterm == "truecolor" || env.colorterm == "24bit" || (seqs.direct_colour && !multiplexer))
    mode.colours = Z100_TERMGFX_COLOURS_DIRECT;
  else if (contains(env.term, "256color"))
    mode.colours = Z100_TERMGFX_COLOURS_256;

  if (forced >= Z100_TERMGFX_SYMBOLS && forced <= Z100_TERMGFX_ITERM2) {
    mode.pixels = z100_termgfx_pixels(forced);
  } else if (multiplexer) {
    mode.pixels = Z100_TERMGFX_SYMBOLS;
  } else if (env.kitty_window || seqs.kitty) {
    mode.pixels = Z100_TERMGFX_KITTY;
  } else if (seqs.iterm2) {
    mode.pixels = Z100_TERMGFX_ITERM2;
  } else if (seqs.sixel) {
    mode.pixels = Z100_TERMGFX_SIXEL;
  }
  return mode;
}

Cells fit_cells(unsigned long display_width, unsigned long display_height, unsigned columns, unsigned rows,
                unsigned cell_width, unsigned cell_height) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (cell_width == 0 || cell_height == 0) cell_width = 1, cell_height = 2;
  if (display_width == 0 || display_height == 0) return {columns, rows};
  // In pixels the area is columns * cell_width by rows * cell_height; the
  // image's width over height must stay display_width / display_height.
  using u64 = unsigned long long;
  const u64 dw = display_width, dh = display_height;
  // All the rows, and the columns that keep the aspect, rounded to nearest.
  const u64 wide = (2 * u64(rows) * cell_height * dw + dh * cell_width) / (2 * dh * cell_width);
  if (wide <= columns) return {unsigned(wide < 1 ? 1 : wide), rows};
  const u64 high = (2 * u64(columns) * cell_width * dh + dw * cell_height) / (2 * dw * cell_height);
  return {columns, unsigned(high < 1 ? 1 : high > rows ? rows : high)};
}

}  // namespace host::termgfx
