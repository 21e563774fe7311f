// SPDX-License-Identifier: MIT
// The native programs' front ends: the window, the user's terminal or none,
// as the options ask, with the captures (--screenshot, --dump-video,
// --record) taken at their moment.
#include "host/run/run_loop.h"

#include <signal.h>
#include <unistd.h>

#include <array>

#include "host/captures/capturing_front_end.h"
#include "host/none/none.h"
#include "host/terminal/terminal.h"
#include "host/window/window_front_end.h"

namespace host {

namespace {

std::unique_ptr<FrontEnd> open_window(const Options& options, const ProgramInfo& info) {
  return make_window_front_end({info.name, options.square_pixels, options.scale, options.capture_dir, info.picture,
                                options.record_seconds});
}
std::unique_ptr<FrontEnd> open_terminal(const Options& options, const ProgramInfo&) {
  return make_terminal_front_end(options.term_graphics);
}
std::unique_ptr<FrontEnd> open_none(const Options&, const ProgramInfo&) { return make_none_front_end(); }

// With standard input redirected (a pipe, a file, /dev/null) the keys come
// from there, and `auto` keeps the run as it was, without a window.
bool input_is_a_terminal() { return ::isatty(STDIN_FILENO); }
bool both_are_terminals() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }
bool always() { return true; }

// `auto`: the window where one opens, else the terminal when standard input
// and output are terminals, else none.
constexpr std::array kFrontEnds{
    FrontEndRow{"window", input_is_a_terminal, true, 3, open_window},
    FrontEndRow{"terminal", both_are_terminals, false, 2, open_terminal},
    FrontEndRow{"none", always, false, 2, open_none},
};

// The front end asked for, started; null with a one-line reason when the
// display asked for cannot be had (and `status` set for it).
std::unique_ptr<FrontEnd> choose_front_end(const Options& options, const ProgramInfo& info, std::string& error,
                                           int& status) {
  if (const FrontEndRow* row = find_front_end(options.display)) {
    std::unique_ptr<FrontEnd> front = row->make(options, info);
    if (front->start(error)) return front;
    error = "--display=" + std::string(row->name) + ": " + error;
    status = row->status_when_missing;
    return nullptr;
  }
  for (const FrontEndRow& row : kFrontEnds) {
    if (!row.auto_tries || !row.auto_tries()) continue;
    std::unique_ptr<FrontEnd> front = row.make(options, info);
    if (front->start(error)) return front;
    if (!row.auto_goes_on) {
      status = 2;
      return nullptr;
    }
    error.clear();
  }
  error = "no display can be opened";
  status = 2;
  return nullptr;
}

}  // namespace

std::span<const FrontEndRow> front_ends() { return kFrontEnds; }

std::unique_ptr<FrontEnd> open_front_end(const Options& options, const ProgramInfo& info, std::string& error,
                                         int& status) {
  // Output whose reader went away (`| head`) fails as a write, whatever the
  // front end: the run goes on to its captures and ends reporting it, as a
  // headless run does, instead of ending unannounced.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  if (!captures_can_be_taken(options, error)) {
    status = 1;  // as for a capture not written
    return nullptr;
  }
  std::unique_ptr<FrontEnd> front = choose_front_end(options, info, error, status);
  if (!front) return nullptr;
  return with_captures(std::move(front), options, info);
}

}  // namespace host
