// SPDX-License-Identifier: MIT
// The `none` front end: no live display. Console bytes go to standard output
// raw, as a DOS program redirected to a file would write them; keys come from
// standard input as redirected input, or, when it is a terminal, as typed
// there (raw mode, one at a time, the terminal given back on every way out).
// The bytes are gathered and written
// together whenever the program could be seen waiting or done: before any
// look at standard input, before a pause, at the capture, at the end, and
// whenever a good amount has gathered; a reader of the output never waits on
// a program that waits on it.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/none/none.h"
#include "host/io/io.h"
#include "host/terminal/terminal_keys.h"

namespace host {

namespace {

class NoneFrontEnd final : public FrontEnd {
 public:
  // Output that cannot be written (a reader that went away, a full disk, a
  // file-size limit) must not end the run unannounced: the signals those
  // raise are ignored, so the write fails, the run goes on to its captures
  // and ends reporting the failure.
  ~NoneFrontEnd() override { flush(); }

  bool start(std::string&) override {
    if (!started_) {
      struct sigaction ignore{};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGPIPE, &ignore, &saved_pipe_);
      ::sigaction(SIGXFSZ, &ignore, &saved_size_);
      // Keys from a terminal are read as typed, one at a time, whatever
      // standard output is.
      keyboard_.take();
      started_ = true;
    }
    return true;
  }
  void stop() override {
    flush();
    if (!started_) return;
    keyboard_.give_back();
    ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
    ::sigaction(SIGXFSZ, &saved_size_, nullptr);
    started_ = false;
  }

  platform::HostAnswer poll(std::vector<platform::Key>& out) override {
    flush();
    return platform::input_goes_on(read_input(out, 0));
  }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    flush();
    // Block until bytes or end of input.
    for (;;) {
      const std::size_t before = out.size();
      if (!read_input(out, -1)) return platform::input_goes_on(false);
      if (out.size() > before) return {};
    }
  }

  platform::HostAnswer pause(std::chrono::steady_clock::duration d) override {
    flush();
    return FrontEnd::pause(d);
  }

  void console_output(std::string_view bytes) override {
    if (failed_) return;
    pending_.append(bytes);
    if (pending_.size() >= kGathered) flush();
  }
  void capture(const platform::Machine&) override { flush(); }
  platform::HostAnswer finished(const platform::Machine&, int) override {
    flush();
    return {};
  }
  bool output_failed() const override { return failed_; }
  int output_error() const override { return error_; }

 private:
  static constexpr std::size_t kGathered = 16 * 1024;

  void flush() {
    if (pending_.empty()) return;
    if (!failed_ && !write_all(STDOUT_FILENO, pending_)) {
      failed_ = true;
      error_ = errno;
    }
    pending_.clear();
  }

  bool read_input(std::vector<platform::Key>& out, int timeout_ms) {
    if (keyboard_.taken()) return terminal_keys_.read(out, timeout_ms);
    if (ended_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) return errno == EINTR;  // a signal: try again later
    if (n == 0) return true;
    const ssize_t got = ::read(STDIN_FILENO, input_, sizeof input_);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return true;
      ended_ = true;
      return false;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) out.push_back({uint8_t(input_[i]), false});
    return true;
  }
  // What one read of redirected input takes: here rather than on the stack,
  // which may be small (`ulimit -s`).
  char input_[4096];
  std::string pending_;  // console bytes not yet written
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;  // why the output failed
  bool started_ = false;
  RawKeyboard keyboard_;         // standard input's terminal, when it is one
  TerminalKeys terminal_keys_;   // and its keys
  struct sigaction saved_pipe_{}, saved_size_{};
};

}  // namespace

std::unique_ptr<FrontEnd> make_none_front_end() { return std::make_unique<NoneFrontEnd>(); }

}  // namespace host
