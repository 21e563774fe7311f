// SPDX-License-Identifier: MIT
// A front end: how the emulated machine reaches the user. It supplies the keys
// and is shown the console text and the frames.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/run/run.h"
#include "platform/host_io.h"
#include "platform/keyboard.h"

namespace host {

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
  // The display went away mid-run (another program destroyed the window, its
  // display server refused a request): one line saying so, without the
  // program's name; empty while it is there. The front end then ended the run
  // at once, as an interrupt ends it, and the process ends with
  // kDisplayLostStatus.
  virtual std::string lost() const { return {}; }
};

// The status of a run whose display was lost, as of one that cannot be had.
inline constexpr int kDisplayLostStatus = 3;

// The process's status after a run that ended by itself with `status` in
// `front`: a run that would end with 0 ends with 1 when its console output
// or a capture could not be written. What the run loop returns, and what a
// window's last screen says.
inline int process_status(int status, const FrontEnd& front) {
  return status == 0 && (front.output_failed() || !front.errors().empty()) ? 1 : status;
}

struct Options;  // host/run/options.h

// One front end of the build, as --display names it. The table of them
// (front_ends()) is the one list of displays: --display's values, its help
// and its errors come from it, and `auto` tries its rows in order.
struct FrontEndRow {
  const char* name;  // --display's value
  // Whether `auto` tries this front end now (null: only when asked for by
  // name), and whether, when it then cannot start, `auto` goes on to the
  // next row rather than ending with its reason.
  bool (*auto_tries)();
  bool auto_goes_on;
  // The status a run ends with when this front end, asked for by name,
  // cannot start.
  int status_when_missing;
  // The front end for these options and this program, not yet started.
  std::unique_ptr<FrontEnd> (*make)(const Options& options, const ProgramInfo& info);
};

// The display --display takes when none is named: the first row of
// front_ends() that fits, as each row says.
inline constexpr const char* kAutoDisplay = "auto";

// The build's front ends in the order `auto` tries them: the native ones
// (host/displays/), or the page's (web/front_end.cpp), which is its own
// display and is chosen by no name.
std::span<const FrontEndRow> front_ends();

// The row named `name`, or null.
const FrontEndRow* find_front_end(std::string_view name);

}  // namespace host
