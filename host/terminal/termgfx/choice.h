// SPDX-License-Identifier: MIT
// Which terminal graphics a terminal gets, and how many cells an image fills.
// Pure functions over plain values, shared by the module (the choice) and the
// terminal front end (the size), and tested on their own.
#pragma once
#include <string_view>

#include "host/terminal/termgfx/termgfx.h"

namespace host::termgfx {

// What the environment says about the terminal (empty: not set).
struct TermEnv {
  std::string_view term = {}, term_program = {}, colorterm = {};
  bool tmux = false;          // TMUX is set
  bool screen = false;        // STY is set (a screen session)
  bool kitty_window = false;  // KITTY_WINDOW_ID is set
};

// The sequences the terminal database knows for that terminal
// (chafa_term_info_have_seq).
struct TermSeqs {
  bool sixel = false, kitty = false, iterm2 = false, direct_colour = false;
};

// A terminal that shows text only, with no colour or images: TERM unset,
// empty or "dumb".
bool plain_terminal(std::string_view term);

// Whether the locale's character set is UTF-8, from LC_ALL, LC_CTYPE and LANG
// as set (empty: not set), the first set deciding; none set is the C locale,
// ASCII.
bool utf8_locale(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang);

// The mode for a terminal; forced is -1 or the z100_termgfx_pixels the user asked for.
z100_termgfx_mode choose_mode(const TermEnv& env, const TermSeqs& seqs, int forced);

struct Cells {
  unsigned columns, rows;
};

// The largest area of at most `columns` x `rows` cells, each cell_width x
// cell_height pixels (0: not known, taken as 1:2), that shows an image of
// display aspect display_width : display_height undistorted. At least 1 x 1.
Cells fit_cells(unsigned long display_width, unsigned long display_height, unsigned columns, unsigned rows,
                unsigned cell_width, unsigned cell_height);

}  // namespace host::termgfx
