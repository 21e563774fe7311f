// SPDX-License-Identifier: MIT
// The native programs' front ends: none, the user's terminal or a window,
// chosen from the options, with the captures (--screenshot, --dump-video)
// taken at their moment.
#include "host/run_loop.h"

#include <signal.h>
#include <unistd.h>

#include "host/capture.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace host {

namespace {

// Stands between the machine and the front end: takes the captures at their
// moment and passes everything else on.
class CapturingFrontEnd final : public FrontEnd {
 public:
  CapturingFrontEnd(std::unique_ptr<FrontEnd> front, const Options& options, const char* program)
      : front_(std::move(front)), options_(options), program_(program) {}

  bool start(std::string& error) override { return front_->start(error); }
  void stop() override { front_->stop(); }
  bool output_failed() const override { return front_->output_failed(); }
  int output_error() const override { return front_->output_error(); }
  std::string errors() const override { return front_->errors() + errors_; }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override { return front_->poll(out); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override { return front_->wait(out); }
  platform::HostAnswer pause(std::chrono::steady_clock::duration d) override { return front_->pause(d); }

  void console_output(std::string_view bytes) override { front_->console_output(bytes); }
  void console_changed(const platform::Machine& m) override { front_->console_changed(m); }
  platform::HostAnswer turn(const platform::Machine& m) override { return front_->turn(m); }
  platform::HostAnswer finished(const platform::Machine& m, int status) override {
    return front_->finished(m, status);
  }

  void capture(const platform::Machine& m) override {
    front_->capture(m);
    std::string error;
    if (!options_.screenshot.empty()) {
      platform::Frame frame;
      platform::render_frame(m, frame);
      if (!write_png(frame, options_.screenshot, error)) fail(error);
    }
    if (!options_.dump.empty() && !write_dump(m, options_.dump, error)) fail(error);
  }

 private:
  void fail(const std::string& error) { errors_ += std::string(program_) + ": " + printable(error) + "\n"; }

  std::unique_ptr<FrontEnd> front_;
  Options options_;
  const char* program_;
  std::string errors_;
};

// The front end asked for, started. auto: the window where one opens, else
// the terminal when standard input and output are terminals, else none; but
// with standard input redirected (a pipe, a file, /dev/null) the keys come
// from there and the run stays as it was without a window. Null with a
// one-line reason when the display asked for cannot be had.
std::unique_ptr<FrontEnd> choose_front_end(const Options& options, const ProgramInfo& info, std::string& error) {
  DisplayKind kind = options.display;
  if (kind == DisplayKind::kWindow || (kind == DisplayKind::kAuto && isatty(STDIN_FILENO))) {
    WindowSettings settings{info.name, options.square_pixels, options.scale, options.capture_dir, info.picture};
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

std::unique_ptr<FrontEnd> open_front_end(const Options& options, const ProgramInfo& info, std::string& error,
                                         int& status) {
  // Output whose reader went away (`| head`) fails as a write, whatever the
  // front end: the run goes on to its captures and ends reporting it, as a
  // headless run does, instead of ending unannounced.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  std::unique_ptr<FrontEnd> front = choose_front_end(options, info, error);
  if (!front) {
    status = options.display == DisplayKind::kWindow ? 3 : 2;
    return nullptr;
  }
  return std::make_unique<CapturingFrontEnd>(std::move(front), options, info.name);
}

}  // namespace host
