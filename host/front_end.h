// SPDX-License-Identifier: MIT
// A front end: how the emulated machine reaches the user. It supplies the keys
// and is shown the console text and the frames.
#pragma once
#include <memory>
#include <string>

#include "host/run.h"
#include "platform/host_io.h"
#include "platform/keyboard.h"

namespace host {

enum class DisplayKind { kAuto, kTerminal, kWindow, kNone };

// How the terminal front end shows graphics: chosen from the terminal, or forced.
enum class TermGraphics { kAuto, kKitty, kIterm2, kSixel, kSymbols, kNone };

// A front end answers the machine's asks and turns with what happened: keys,
// the end of input, or the user's end of the run from the display itself (an
// interrupt: the run ends at once with status 130, as Ctrl-C ends it in the
// terminal, and no capture is taken; a rerun: an explorer is to draw another
// region, and the program runs again on a fresh machine with the answers
// typed for it, in the same front end). It never throws through the machine.
class FrontEnd : public platform::KeySource, public platform::Screen {
 public:
  // Takes the terminal or window; false with a message if it cannot.
  virtual bool start(std::string& error) = 0;
  // Gives the terminal or window back as it was found. Safe to call twice.
  virtual void stop() = 0;
  // True when console output could not be written (a full disk, a closed
  // terminal): the run must not end as a success.
  virtual bool output_failed() const = 0;
  // Lines to say on standard error after the run (a capture that could not
  // be written, say): the run must then not end as a success.
  virtual std::string errors() const { return {}; }
  // The system's reason for that failure (an errno value), 0 when unknown.
  virtual int output_error() const { return 0; }
};

// What the window needs from the options.
struct WindowSettings {
  std::string title;         // the program's name
  bool square_pixels = false;  // else the monitor's 4:3
  unsigned scale = 0;        // the first size as a multiple of the frame; 0: what fits
  std::string capture_dir;   // where F12 and Shift+F12 save; empty: the current directory
  const mandelbrot::PictureDescription* picture = nullptr;  // an explorer's picture, explored with the pointer
  unsigned record_seconds = 8;  // Shift+F12's recordings play the drawing in about this long
};

// No live display: console bytes go raw to standard output; keys come from
// standard input as redirected input (not echoed).
std::unique_ptr<FrontEnd> make_none_front_end();
// The user's terminal: the console's screen drawn as ANSI text, pictures shown as
// terminal graphics (`graphics`: chosen from the terminal, forced, or kNone for
// text only), keyboard in raw mode, typed keys; the terminal restored on every
// way out and while the program is stopped.
std::unique_ptr<FrontEnd> make_terminal_front_end(TermGraphics graphics);
// A window (the window module, z100-window.so, opened by start()): the frame
// scaled to the window, its keyboard as typed keys, F12 screenshots; open on
// the final screen after the program ends until a key or close.
std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings);

}  // namespace host
