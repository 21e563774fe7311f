// SPDX-License-Identifier: MIT
#include "host/terminal_keys.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace host {

// Puts a terminal on standard input into modes that deliver single keys, reads those keys, and
// gives the terminal back as it was found. TerminalKeys polls and reads bytes, passes them to a
// decoder that may hold an unfinished sequence, and settles that sequence once its time is up.
// RawKeyboard::take() saves the terminal's modes and the signal handlers in globals, because a
// signal handler has no object to reach them through. give_back(), the exit hook and the handler
// share restore(), which does nothing unless g_raw is set.
termios raw_modes(const termios& found, bool raw_output) {
  termios raw = found;
  raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ECHONL | IEXTEN));
  if (raw_output) raw.c_oflag &= tcflag_t(~OPOST);
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // a stop from outside (SIGTSTP) gives the terminal back first
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void stop_for_job_control(const struct sigaction& after) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, nullptr);
  // SIGTSTP is blocked while its own handler runs, so without this the raise would stay pending
  // and the process would not stop here.
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &old);
  ::raise(SIGTSTP);  // stopped until continued (discarded in an orphaned process group)
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGTSTP, &after, nullptr);
}

bool set_modes(const termios& modes) {
  for (;;) {
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}


bool TerminalKeys::read(std::vector<platform::Key>& out, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (ended_) return false;
  if (decoder_.holding()) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(held_since_ + KeyDecoder::kHold - Clock::now());
    if (left.count() <= 0) {
      settle(out);
      return true;
    }
    // A held sequence caps the wait: with 30 ms left, a timeout of -1 or 100 becomes 30, while 10
    // stays 10.
    if (timeout_ms < 0 || timeout_ms > left.count()) timeout_ms = int(left.count());
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n < 0) {
    // True here means only that input has not ended; `out` may have gained no keys.
    if (errno == EINTR || errno == EAGAIN) return true;
    ended_ = true;
    return false;
  }
  if (n == 0) {
    // The caller's timeout can run out before the hold does; the sequence then stays held for the
    // next call.
    if (decoder_.holding() && Clock::now() >= held_since_ + KeyDecoder::kHold) settle(out);
    return true;
  }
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
  const bool held = decoder_.holding();
  keys_.clear();
  decoder_.decode(std::string_view(buf, std::size_t(got)), keys_);
  // Set only when holding begins, so that further bytes of a held sequence do not extend its wait.
  if (!held && decoder_.holding()) held_since_ = Clock::now();
  for (const char c : keys_) out.push_back({uint8_t(c), true});
  return true;
}

void TerminalKeys::settle(std::vector<platform::Key>& out) {
  keys_.clear();
  decoder_.settle(keys_);
  for (const char c : keys_) out.push_back({uint8_t(c), true});
}

namespace {

volatile sig_atomic_t g_raw = 0;  // standard input is in our modes
termios g_found;                   // its modes as found

// Every signal whose default action ends the process, and the stop and
// continue of job control.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,
                            SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU,   SIGALRM, SIGUSR1,
                            SIGUSR2, SIGVTALRM, SIGPROF, SIGTSTP, SIGCONT};
// Parallel to kSignals: entry i is what kSignals[i] had before take().
struct sigaction g_before[std::size(kSignals)];

bool set_raw() { return set_modes(raw_modes(g_found, false)); }

void restore() {
  if (!g_raw) return;
  g_raw = 0;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_found);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction a{};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  ::sigaction(sig, &a, nullptr);
}

// Async-signal-safe: tcsetattr, sigaction, raise, _exit.
extern "C" void on_keyboard_signal(int sig) {
  // The handler can interrupt code that has yet to look at errno after a failed call.
  const int saved_errno = errno;
  if (sig == SIGCONT) {
    if (!g_raw && set_raw()) g_raw = 1;
    errno = saved_errno;
    return;
  }
  restore();
  if (sig == SIGTSTP) {
    // The terminal back to the shell, then the stop itself; on continue it is
    // taken again.
    struct sigaction ours{};
    ours.sa_handler = on_keyboard_signal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    stop_for_job_control(ours);
    // SIGCONT's handler may have taken the terminal again already; g_raw then makes this a no-op.
    if (!g_raw && set_raw()) g_raw = 1;
    errno = saved_errno;
    return;
  }
  // The status is 128 plus the signal, so SIGINT (2) gives 130. _exit skips the exit hook, which
  // is why restore() has to come first.
  if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) _exit(128 + sig);
  // Any other: its default action once this handler returns.
  set_handler(sig, SIG_DFL);
  ::raise(sig);
  errno = saved_errno;
}

extern "C" void at_exit_give_back_keyboard() { restore(); }

}  // namespace

bool RawKeyboard::take() {
  if (taken_) return true;
  if (g_raw || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_found) != 0) return false;
  static bool exit_hook = false;
  // Registered once, as atexit has no way to unregister; a failed registration is tried again at
  // the next take().
  if (!exit_hook) exit_hook = std::atexit(at_exit_give_back_keyboard) == 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction a{};
    a.sa_handler = on_keyboard_signal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &a, &g_before[i]);
  }
  g_raw = 1;  // before the modes change: a signal in between restores them
  if (!set_raw()) {
    g_raw = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
    return false;
  }
  taken_ = true;
  return true;
}

void RawKeyboard::give_back() {
  if (!taken_) return;
  taken_ = false;
  // The terminal goes first: with the earlier handlers back while it was still raw, a signal that
  // ends the process would leave it raw.
  restore();
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
}

}  // namespace host
