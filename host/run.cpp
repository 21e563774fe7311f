// SPDX-License-Identifier: MIT
#include "host/run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "host/capture.h"
#include "host/front_end.h"
#include "host/options.h"
#include "platform/frame.h"
#include "platform/machine.h"


namespace host {

namespace {

// Stands between the machine and the front end: takes the captures at their
// moment and passes everything else on.
class CapturingScreen final : public platform::Screen {
 public:
  CapturingScreen(FrontEnd& front, const Options& options, const char* program)
      : front_(front), options_(options), program_(program) {}

  void console_output(std::string_view bytes) override { front_.console_output(bytes); }
  void console_changed(const platform::Machine& m) override { front_.console_changed(m); }
  void turn(const platform::Machine& m) override { front_.turn(m); }
  void finished(const platform::Machine& m, int status) override { front_.finished(m, status); }

  void capture(const platform::Machine& m) override {
    front_.capture(m);
    std::string error;
    if (!options_.screenshot.empty()) {
      platform::Frame frame;
      platform::render_frame(m, frame);
      if (!write_png(frame, options_.screenshot, error)) fail(error);
    }
    if (!options_.dump.empty() && !write_dump(m, options_.dump, error)) fail(error);
  }

  bool failed() const { return !errors_.empty(); }
  const std::string& errors() const { return errors_; }

 private:
  void fail(const std::string& error) { errors_ += std::string(program_) + ": " + printable(error) + "\n"; }

  FrontEnd& front_;
  const Options& options_;
  const char* program_;
  std::string errors_;
};

// The front end asked for, started. auto: the window where one opens, else
// the terminal when standard input and output are terminals, else none; but
// with standard input redirected (a pipe, a file, /dev/null) the keys come
// from there and the run stays as it was without a window. Null with a
// one-line reason when the display asked for cannot be had.
std::unique_ptr<FrontEnd> choose_front_end(const Options& options, const char* program,
                                           const PictureDescription* picture, std::string& error) {
  DisplayKind kind = options.display;
  if (kind == DisplayKind::kWindow || (kind == DisplayKind::kAuto && isatty(STDIN_FILENO))) {
    WindowSettings settings{program, options.square_pixels, options.scale, options.capture_dir, picture};
    std::unique_ptr<FrontEnd> window = make_window_front_end(settings);
    if (window->start(error)) return window;
    if (kind == DisplayKind::kWindow) {
      error = "--display=window: " + error;
      return nullptr;
    }
    error.clear();  // auto: on to the terminal or none
  }
  if (kind == DisplayKind::kAuto)
    kind = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? DisplayKind::kTerminal : DisplayKind::kNone;
  std::unique_ptr<FrontEnd> front =
      kind == DisplayKind::kTerminal ? make_terminal_front_end(options.term_graphics) : make_none_front_end();
  if (!front->start(error)) return nullptr;
  return front;
}

// Out of memory: one line, and the run ends with 1, not with an abort and a
// core dump. Memory refused to operator new (or to a mapping made as it
// would be) ends the run at once through the new-handler, on whatever thread:
// throwing bad_alloc needs memory of its own, which may be refused too. The
// exit hooks restore the terminal. A bad_alloc thrown all the same ends it
// the same way, on the main thread with the front end given back on the way
// out (its destructor), anywhere else through the terminate handler.
const char* g_program = "z100";

void say_out_of_memory() {
  std::fputs(g_program, stderr);
  std::fputs(": out of memory\n", stderr);
}

[[noreturn]] void on_memory_refused() {
  say_out_of_memory();
  std::exit(1);
}

[[noreturn]] void on_terminate() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      say_out_of_memory();
      std::exit(1);
    } catch (...) {
    }
  }
  std::abort();
}

int run(int argc, char** argv, const ProgramInfo& info, int (*main_flow)());

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  g_program = info.name;
  std::set_terminate(on_terminate);
  std::set_new_handler(on_memory_refused);
  try {
    return run(argc, argv, info, main_flow);
  } catch (const std::bad_alloc&) {
    say_out_of_memory();
    return 1;
  }
}

namespace {

int run(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  Options options;
  if (const int status = parse_or_answer(argc, argv, info.name, info.summary, options, info.operands); status >= 0) return status;
  std::string error;
  // Output whose reader went away (`| head`) fails as a write, whatever the
  // front end: the run goes on to its captures and ends reporting it, as a
  // headless run does, instead of ending unannounced.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  std::unique_ptr<FrontEnd> front = choose_front_end(options, info.name, info.picture, error);
  if (!front) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return options.display == DisplayKind::kWindow ? 3 : 2;
  }

  CapturingScreen screen(*front, options, info.name);
  int status;
  std::vector<platform::ScriptItem> keys = options.keys;
  for (;;) {
    try {
      platform::MachineConfig config;
      config.keys = std::move(keys);
      config.frozen_time = options.clock;
      config.pace = options.pace;
      platform::Machine machine(std::move(config), front.get(), &screen);
      status = machine.run(main_flow);
      break;
    } catch (const Rerun& again) {
      keys = again.keys;
    } catch (const Interrupted&) {
      front->stop();
      return kInterruptedStatus;
    }
  }
  front->stop();
  if (front->output_failed()) {
    std::fprintf(stderr, "%s: cannot write the console output to standard output\n", info.name);
    if (status == 0) status = 1;
  }
  if (screen.failed()) {
    std::fputs(screen.errors().c_str(), stderr);
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace

}  // namespace host
