// The `terminal` front end: the console's H19 text translated to ANSI on the
// user's terminal, typed keys read in raw mode, and the terminal given back as
// it was found on every way out: normal end, Ctrl-C, SIGTERM, SIGHUP, a crash
// signal, exit().
//
// The main screen is used, not the alternate one: the programs clear the
// screen themselves, and what they leave (the direct build's final screen, the
// cursor on line 25) stays in view after they end, as it did on the machine.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "host/front_end.h"
#include "host/h19_ansi.h"
#include "host/key_decoder.h"
#include "host/io.h"

namespace host {

namespace {

// What the signal handlers and the exit hook need, set up before the terminal
// is taken. Only one terminal front end holds the terminal at a time.
volatile sig_atomic_t g_active = 0;   // the terminal is in our modes
volatile sig_atomic_t g_resized = 0;  // SIGWINCH seen since the size was last read
termios g_saved;                      // standard input's modes as found

// Every signal whose default action ends the process, and SIGWINCH.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,
                            SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ, SIGPIPE,
                            SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGWINCH};
struct sigaction g_previous[std::size(kSignals)];

// CAN: ends any sequence a signal cut off half-way.
constexpr char kCancel = 0x18;

// Async-signal-safe: write() and tcsetattr() only.
void write_raw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(std::size_t(n));
  }
}

// Gives the terminal's modes back; after a signal, first cancels a cut-off
// sequence and afterwards starts a fresh line for the shell's prompt.
void restore_terminal(bool interrupted) {
  if (interrupted) write_raw(std::string_view(&kCancel, 1));
  write_raw(H19Ansi::kRestore);
  if (interrupted) write_raw("\r\n");
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
}

extern "C" void on_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) {
    g_resized = 1;
    errno = saved_errno;
    return;
  }
  if (g_active) {
    g_active = 0;
    restore_terminal(true);
  }
  if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) _exit(128 + sig);
  // Any other: the default action (a crash's core dump included) once this
  // handler returns and the signal is unblocked.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = saved_errno;
}

extern "C" void at_exit_restore() {
  if (g_active) {
    g_active = 0;
    restore_terminal(false);
  }
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  ~TerminalFrontEnd() override { stop(); }

  bool start(std::string& error) override {
    if (started_) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      error = "--display=terminal needs standard input and output to be a terminal";
      return false;
    }
    if (g_active) {
      error = "the terminal is already in use";
      return false;
    }
    if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) {
      error = "cannot read the terminal's modes";
      return false;
    }
    termios raw = g_saved;
    // Keys one at a time, unechoed, Enter as CR (0Dh) and every byte as typed;
    // ISIG stays so Ctrl-C interrupts.
    raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ECHONL | IEXTEN));
    // The console's bytes reach the terminal exactly: the program already
    // sends CR LF, and a bare LF moves down only, as on the console.
    raw.c_oflag &= tcflag_t(~OPOST);
    // Ctrl-Z is a key here (the console's end of input), not a suspend that
    // would leave the terminal in raw mode.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(at_exit_restore) == 0;

    // Handlers first, so no signal finds the terminal raw and unhandled.
    g_resized = 0;
    g_active = 1;
    // On a stack of their own, so that a stack overflow's SIGSEGV still restores.
    static char alternate_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alternate_stack;
    ss.ss_size = sizeof alternate_stack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sa.sa_flags = SA_ONSTACK | (kSignals[i] == SIGWINCH ? SA_RESTART : 0);
      ::sigaction(kSignals[i], &sa, &g_previous[i]);
    }
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
      g_active = 0;
      restore_handlers();
      error = "cannot set the terminal's modes";
      return false;
    }
    started_ = true;
    int rows, columns;
    size(rows, columns);
    out_.clear();
    ansi_.start(rows, columns, out_);
    write_out();
    return true;
  }

  void stop() override {
    if (!started_) return;
    started_ = false;
    // Modes back before the handlers: a signal in between finds them restored
    // or restores them itself.
    if (g_active) {
      restore_terminal(false);
      g_active = 0;
    }
    restore_handlers();
  }

  bool poll(std::vector<platform::Key>& out) override {
    check_resize();
    return read_keys(out, 0);
  }

  bool wait(std::vector<platform::Key>& out) override {
    // Blocks until a key; SIGWINCH interrupts the poll, so a resize is
    // followed while the program waits.
    for (;;) {
      check_resize();
      const std::size_t before = out.size();
      if (!read_keys(out, -1)) return false;
      if (out.size() > before) return true;
    }
  }

  bool output_failed() const override { return write_failed_; }

  void console_output(std::string_view bytes) override {
    check_resize();
    out_.clear();
    ansi_.translate(bytes, out_);
    write_out();
  }

  // A turn at a platform call: follows a size change. The live picture of the
  // frame, when there is one, is presented from here.
  void turn(const platform::Machine&) override { check_resize(); }

 private:
  static void restore_handlers() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  }

  // The terminal's size; 80 x 25 when it does not say.
  static void size(int& rows, int& columns) {
    winsize ws{};
    const bool known = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
    rows = known ? ws.ws_row : H19Ansi::kRows;
    columns = known ? ws.ws_col : H19Ansi::kColumns;
  }

  void check_resize() {
    if (!started_ || !g_resized) return;
    g_resized = 0;
    int rows, columns;
    size(rows, columns);
    out_.clear();
    ansi_.resize(rows, columns, out_);
    write_out();
  }

  void write_out() {
    // A terminal that has gone away takes no more output; its hangup ends us.
    if (!out_.empty() && !write_failed_) write_failed_ = !write_all(STDOUT_FILENO, out_);
  }

  // Reads what is there within timeout_ms; each byte a typed key. False once
  // the terminal has hung up or input has ended.
  bool read_keys(std::vector<platform::Key>& out, int timeout_ms) {
    if (ended_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return true;
      ended_ = true;
      return false;
    }
    if (n == 0) return true;
    char buf[256];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return true;
      ended_ = true;  // EIO: the terminal hung up
      return false;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    keys_.clear();
    decoder_.decode(std::string_view(buf, std::size_t(got)), keys_);
    for (const char c : keys_) out.push_back({uint8_t(c), true});
    return true;
  }

  H19Ansi ansi_;
  KeyDecoder decoder_;
  std::string keys_;
  std::string out_;
  bool started_ = false;
  bool ended_ = false;
  bool write_failed_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> make_terminal_front_end() { return std::make_unique<TerminalFrontEnd>(); }

}  // namespace host
