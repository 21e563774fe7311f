// SPDX-License-Identifier: MIT
// The one holder of the user's terminal in this process. Standard input's
// terminal is taken into raw modes (keys one at a time, unechoed, every byte
// as typed; Ctrl-C still interrupts) and given back as it was found on every
// way out: give_back(), exit(), Ctrl-C, SIGTERM, SIGHUP, a crash signal; and
// while the process is stopped by job control, to be taken again on continue.
// The modes found, the signal handlers and the exit hook are kept here alone,
// for whichever front end takes the terminal: the terminal front end (keys and
// screen) or the keyboard of a run shown elsewhere. One holder at a time.
#pragma once
#include <string>
#include <string_view>

namespace host::terminal_owner {

enum class Use {
  // Keys only; the output goes elsewhere (a file, a pipe) and its modes are
  // left as found. A continue takes the modes again in its handler. The
  // signals of a failed write (SIGPIPE, SIGXFSZ) stay as the holder set them.
  kKeyboard,
  // Keys and screen: the output too reaches the terminal exactly (no CR added
  // before a LF). Giving the terminal back writes the screen's restore bytes
  // first; after a signal, a CAN before them ends a sequence it cut off, and a
  // fresh line after them takes the shell's prompt. Resizes and continues are
  // reported to the holder (resized(), continued()), which takes the
  // terminal again and draws the screen anew; a continue ends a blocked read
  // so that this happens at once.
  kScreen,
};

// Takes standard input's terminal for `use`. `screen_restore` (kScreen) are
// the bytes that give the screen back; they must outlive the holding (the
// signal handlers write them). False, with `error` said and nothing changed,
// when the terminal is already held, standard input is not a terminal, or the
// terminal refuses its modes.
bool take(Use use, std::string_view screen_restore, std::string& error);

// Gives the terminal back as found and puts the signal handlers back as they
// were. Nothing when it is not held.
void give_back();

bool held();

// kScreen, at the holder's turns. True once after a continue: the terminal
// was given back while stopped (or, after a SIGSTOP, the shell may have
// changed it) and its modes are now taken again; the holder reads its size
// and draws the whole screen, which covers any resize until now. False when
// there was none, or when the terminal refuses its modes.
bool continued();
// True once after one or more resizes.
bool resized();

}  // namespace host::terminal_owner
