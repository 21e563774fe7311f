// SPDX-License-Identifier: MIT
#include "host/terminal/terminal_owner.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace host::terminal_owner {

namespace {

// What the signal handlers and the exit hook need, all set before the
// handlers are installed.
volatile sig_atomic_t g_held = 0;       // taken, not yet given back
volatile sig_atomic_t g_ours = 0;       // standard input is in our modes
volatile sig_atomic_t g_screen = 0;     // held as Use::kScreen
volatile sig_atomic_t g_resized = 0;    // SIGWINCH seen since the holder last asked
volatile sig_atomic_t g_continued = 0;  // SIGCONT seen: the holder takes the terminal again
termios g_found;                        // standard input's modes as found
termios g_raw;                          // the modes it is held in
std::string_view g_screen_restore;      // kScreen: the bytes that give the screen back

// CAN: ends any sequence a signal cut off half-way.
constexpr char kCancel = 0x18;

// Every signal whose default action ends the process, and the stop and
// continue of job control; for the screen also a file-size limit and the
// resize. (Not SIGPIPE: the run ignores it, and a write that meets it fails.
// Nor SIGXFSZ for the keyboard alone: its output elsewhere is the holder's,
// which ignores it so that the write fails and is reported.)
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,
                            SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGXCPU, SIGALRM, SIGUSR1,
                            SIGUSR2, SIGVTALRM, SIGPROF, SIGTSTP, SIGCONT, SIGXFSZ, SIGWINCH};
constexpr std::size_t kScreenOnly = 2;  // the last two
static_assert(kSignals[std::size(kSignals) - 2] == SIGXFSZ && kSignals[std::size(kSignals) - 1] == SIGWINCH);
struct sigaction g_previous[std::size(kSignals)];
struct sigaction g_handler;  // ours, for all but SIGWINCH
std::size_t g_installed = 0;  // how many of kSignals are ours

// The modes in which a terminal gives its keys as typed, made from the modes
// FOUND: no line editing, echo or flow control; Ctrl-Z a key (the console's
// end of input), not a suspend, and Ctrl-\ a key (1Ch, as the keys' table has
// it), not a quit; Ctrl-C still interrupts. With raw_output the output too
// reaches the terminal exactly.
termios raw_modes(const termios& found, bool raw_output) {
  termios raw = found;
  raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ECHONL | IEXTEN));
  if (raw_output) raw.c_oflag &= tcflag_t(~OPOST);
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // a stop from outside (SIGTSTP) gives the terminal back first
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // a quit from outside (SIGQUIT) still restores the terminal
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Standard input's terminal in MODES once pending output is written, retried
// when a signal interrupts. Async-signal-safe.
bool set_modes(const termios& modes) {
  for (;;) {
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Async-signal-safe: write() only.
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

// The terminal's modes (and, held for the screen, the screen) back as found;
// `interrupted`: by a signal. Async-signal-safe.
void restore(bool interrupted) {
  if (g_screen) {
    if (interrupted) write_raw(std::string_view(&kCancel, 1));
    write_raw(g_screen_restore);
    if (interrupted) write_raw("\r\n");
  }
  set_modes(g_found);
}

// From a handler: gives the terminal back unless it is already.
void give_back_from_handler() {
  if (g_ours) {
    g_ours = 0;
    restore(true);
  }
}

// After a stop: the keyboard alone is taken again here; the screen's holder
// takes it again itself at its next turn, as it draws the screen anew.
void on_continue() {
  if (g_screen) {
    g_continued = 1;
    return;
  }
  if (g_held && !g_ours && set_modes(g_raw)) g_ours = 1;
}

// From the SIGTSTP handler: the stop itself, as SIGTSTP's default action
// would make it, our handler set again once the process is continued.
void stop_for_job_control() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &old);
  ::raise(SIGTSTP);  // stopped until continued (discarded in an orphaned process group)
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGTSTP, &g_handler, nullptr);
}

// Async-signal-safe: write, tcsetattr, sigaction, sigprocmask, raise, _exit.
extern "C" void on_signal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGCONT:  // also after a SIGSTOP, which no handler sees
      on_continue();
      break;
    case SIGTSTP:
      // The terminal back to the shell, then the stop; execution resumes
      // here on SIGCONT.
      give_back_from_handler();
      stop_for_job_control();
      on_continue();
      break;
    default: {
      give_back_from_handler();
      if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) _exit(128 + sig);
      // Any other: the default action (a crash's core dump included) once
      // this handler returns and the signal is unblocked.
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      sigemptyset(&dfl.sa_mask);
      ::sigaction(sig, &dfl, nullptr);
      ::raise(sig);
      break;
    }
  }
  errno = saved_errno;
}

extern "C" void at_exit_give_back() {
  if (g_ours) {
    g_ours = 0;
    restore(false);
  }
}

void restore_handlers() {
  for (std::size_t i = 0; i < g_installed; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = 0;
}

// The handlers run on a stack of their own, so that a stack overflow's
// SIGSEGV still gives the terminal back; one already set (a sanitizer's) is
// kept.
void ensure_alternate_stack() {
  stack_t now{};
  if (::sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE)) return;
  static char alternate_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alternate_stack;
  ss.ss_size = sizeof alternate_stack;
  ::sigaltstack(&ss, nullptr);
}

}  // namespace

bool take(Use use, std::string_view screen_restore, std::string& error) {
  if (g_held) {
    error = "the terminal is already in use";
    return false;
  }
  if (!::isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &g_found) != 0) {
    error = "cannot read the terminal's modes";
    return false;
  }
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(at_exit_give_back) == 0;

  const bool screen = use == Use::kScreen;
  g_screen = screen;
  g_screen_restore = screen ? screen_restore : std::string_view();
  g_raw = raw_modes(g_found, screen);
  g_resized = 0;
  g_continued = 0;
  ensure_alternate_stack();
  // The keyboard's handlers restart what they interrupt: a continue takes it
  // again in the handler. The screen's holder must see a continue at once, so
  // only a resize restarts a blocked wait.
  g_handler = {};
  g_handler.sa_handler = on_signal;
  sigemptyset(&g_handler.sa_mask);
  g_handler.sa_flags = SA_ONSTACK | (screen ? 0 : SA_RESTART);
  struct sigaction resize = g_handler;
  resize.sa_flags = SA_ONSTACK | SA_RESTART;
  const std::size_t count = std::size(kSignals) - (screen ? 0 : kScreenOnly);
  for (g_installed = 0; g_installed < count; ++g_installed) {
    const int sig = kSignals[g_installed];
    ::sigaction(sig, sig == SIGWINCH ? &resize : &g_handler, &g_previous[g_installed]);
  }
  // Handlers first, and ours before the modes change: a signal in between
  // finds the terminal raw and handled, or gives back modes not yet changed.
  g_held = 1;
  g_ours = 1;
  if (!set_modes(g_raw)) {
    g_ours = 0;
    g_held = 0;
    restore_handlers();
    error = "cannot set the terminal's modes";
    return false;
  }
  return true;
}

void give_back() {
  if (!g_held) return;
  g_held = 0;  // no continue takes it again from here
  // Modes back before the handlers: a signal in between finds them restored
  // or restores them itself.
  if (g_ours) {
    restore(false);
    g_ours = 0;
  }
  restore_handlers();
}

bool held() { return g_held; }

bool continued() {
  if (!g_held || !g_continued) return false;
  g_continued = 0;
  // Retried after a stop: a job continued in the background is stopped again
  // here (SIGTTOU) until it is in front.
  if (!set_modes(g_raw)) return false;
  g_continued = 0;  // the stop that taking it may have caused is over too
  g_ours = 1;
  g_resized = 0;
  return true;
}

bool resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace host::terminal_owner
