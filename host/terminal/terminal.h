// SPDX-License-Identifier: MIT
// The terminal front end: the user's terminal showing the console's screen.
#pragma once
#include <memory>

#include "host/run/front_end.h"

namespace host {

// The user's terminal: the console's screen drawn as ANSI text, pictures shown as
// terminal graphics (`graphics`: chosen from the terminal, forced, or kNone for
// text only), keyboard in raw mode, typed keys; the terminal restored on every
// way out and while the program is stopped.
std::unique_ptr<FrontEnd> make_terminal_front_end(TermGraphics graphics);

}  // namespace host
