// SPDX-License-Identifier: MIT
#include "host/run.h"

#include <unistd.h>

#include <cstdio>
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

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  Options options;
  if (const int status = parse_or_answer(argc, argv, info.name, info.summary, options); status >= 0) return status;
  std::string error;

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
      config.keep_logs = false;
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

}  // namespace host
