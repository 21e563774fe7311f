// SPDX-License-Identifier: MIT
// The terminal's one owner, held by a child process on a pseudo-terminal of
// the test's own, for the keyboard alone and for keys and screen: the modes
// found given back on every way out with exactly the screen's bytes, job
// control's stop and continue, the handlers found put back, one holder at a
// time.
#include "host/terminal/terminal_owner.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace host {
namespace {

using terminal_owner::Use;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kScreenBack = "<screen back>";
constexpr int kReport = 3;  // the child's reports to the test
constexpr int kGo = 4;      // and the test's go-ahead to the child

// In the child.
void say(char c) { (void)::write(kReport, &c, 1); }
void take_or_end(Use use) {
  std::string error;
  if (!terminal_owner::take(use, kScreenBack, error)) _exit(90);
  say('T');
}
void wait_to_go() {
  char c;
  while (::read(kGo, &c, 1) < 0 && errno == EINTR) {
  }
}
[[noreturn]] void idle() {
  for (;;) ::pause();
}

// A child process with the pseudo-terminal as its standard input and, with
// `output_here`, its standard output (else /dev/null). Its process group is its
// own and its parent outside it, so a stop stops it; the terminal is not its
// controlling terminal, so nothing but the test signals it.
class Child {
 public:
  Child(bool output_here, const std::function<void()>& body) {
    termios cooked{};
    cfmakeraw(&cooked);
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;  // a shell's cooked terminal
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_cc[VINTR] = 3;
    cooked.c_cc[VSUSP] = 26;
    cooked.c_cc[VQUIT] = 28;
    cooked.c_cc[VMIN] = 1;
    winsize size{25, 80, 0, 0};
    int slave = -1, report[2], go[2];
    if (::openpty(&master_, &slave, nullptr, &cooked, &size) != 0 || ::pipe(report) != 0 || ::pipe(go) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return;
    }
    ::tcgetattr(master_, &found_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::dup2(slave, STDIN_FILENO);
      const int out = output_here ? slave : ::open("/dev/null", O_WRONLY);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(report[1], kReport);
      ::dup2(go[0], kGo);
      for (int fd = kGo + 1; fd < 64; ++fd) ::close(fd);
      body();
      _exit(0);
    }
    ::close(slave);
    ::close(report[1]);
    ::close(go[0]);
    report_ = report[0];
    go_ = go[1];
  }
  ~Child() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (report_ >= 0) ::close(report_);
    if (go_ >= 0) ::close(go_);
  }

  void signal(int sig) { ::kill(pid_, sig); }
  void go() { (void)::write(go_, "g", 1); }

  // Waits up to 10 s for the child to report C.
  bool reported(char c) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      drain(10);
      pollfd p{report_, POLLIN, 0};
      char got = 0;
      if (::poll(&p, 1, 0) > 0 && ::read(report_, &got, 1) == 1) {
        if (got == c) return true;
        ADD_FAILURE() << "the child reported '" << got << "', not '" << c << "'";
        return false;
      }
    }
    return false;
  }

  // The status the child ends with: its exit status, or 128 + the signal that
  // ended it; -1 if it has not ended within 10 s.
  int status() { return wait_for(0); }
  // Whether the child is stopped within 10 s.
  bool stopped() { return wait_for(WUNTRACED) == kStopped; }

  // Whether the terminal's modes become `raw` (or are as found) within 10 s.
  bool modes_found() { return eventually([&] { return same(modes(), found_); }); }
  bool modes_raw(bool raw_output) {
    return eventually([&] {
      const termios m = modes();
      return !(m.c_lflag & (ICANON | ECHO | IEXTEN)) && (m.c_lflag & ISIG) && !(m.c_iflag & (ICRNL | IXON)) &&
             bool(m.c_oflag & OPOST) == !raw_output && m.c_cc[VMIN] == 1 &&
             m.c_cc[VSUSP] == _POSIX_VDISABLE && m.c_cc[VQUIT] == _POSIX_VDISABLE;  // Ctrl-Z, Ctrl-\ keys
    });
  }

  // What the child has written to the terminal.
  const std::string& screen() {
    drain(0);
    return screen_;
  }

 private:
  static constexpr int kStopped = -2;

  int wait_for(int options) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      drain(10);
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG | options) == pid_) {
        if (WIFSTOPPED(raw)) return kStopped;
        ended_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    return -1;
  }
  template <typename F>
  bool eventually(F&& f) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!f()) {
      if (Clock::now() >= end) return false;
      drain(10);
    }
    return true;
  }
  termios modes() const {
    termios m{};
    ::tcgetattr(master_, &m);
    return m;
  }
  static bool same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }
  // Reads what the terminal has, waiting up to timeout_ms for the first of it.
  void drain(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    while (::poll(&p, 1, timeout_ms) > 0) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      screen_.append(buf, std::size_t(n));
      timeout_ms = 0;
    }
  }

  int master_ = -1, report_ = -1, go_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios found_{};
  std::string screen_;
};

// What the terminal is sent as it is given back: the screen's bytes, after a
// signal with a CAN before and a fresh line after; nothing for the keyboard.
std::string given_back(Use use, bool by_signal) {
  if (use == Use::kKeyboard) return "";
  return by_signal ? "\x18" + std::string(kScreenBack) + "\r\n" : std::string(kScreenBack);
}

const char* name(Use use) { return use == Use::kScreen ? "screen" : "keyboard"; }

TEST(TerminalOwner, GivesTheTerminalBackOnEveryWayOut) {
  const struct {
    const char* way;
    std::function<void()> in_child;  // once the terminal is taken and seen raw
    int signal;                      // sent from outside then, if not 0
    int status;
  } ways[] = {
      {"give_back()", [] { wait_to_go(); terminal_owner::give_back(); _exit(0); }, 0, 0},
      {"exit()", [] { wait_to_go(); std::exit(3); }, 0, 3},
      {"Ctrl-C", idle, SIGINT, 128 + SIGINT},
      {"SIGTERM", idle, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", idle, SIGHUP, 128 + SIGHUP},
      {"a crash signal", idle, SIGSEGV, 128 + SIGSEGV},  // its default action once given back
  };
  for (const Use use : {Use::kKeyboard, Use::kScreen}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(name(use)) + ", " + w.way);
      Child child(use == Use::kScreen, [&] {
        take_or_end(use);
        w.in_child();
      });
      ASSERT_TRUE(child.reported('T'));
      ASSERT_TRUE(child.modes_raw(use == Use::kScreen));
      EXPECT_EQ(child.screen(), "");
      if (w.signal) child.signal(w.signal);
      else child.go();
      EXPECT_EQ(child.status(), w.status);
      EXPECT_TRUE(child.modes_found());
      EXPECT_EQ(child.screen(), given_back(use, w.signal != 0));
    }
  }
}

// Stopped from outside, the terminal is as found; continued, the keyboard is
// taken again by the owner itself, the screen by its holder at its next turn
// (continued(), once), which also hears of a resize.
TEST(TerminalOwner, GivesTheTerminalBackWhileStoppedAndTakesItAgain) {
  for (const Use use : {Use::kKeyboard, Use::kScreen}) {
    SCOPED_TRACE(name(use));
    Child child(use == Use::kScreen, [use] {
      take_or_end(use);
      if (use == Use::kKeyboard) idle();
      for (;;) {
        if (terminal_owner::continued()) say(terminal_owner::continued() ? '2' : 'C');
        if (terminal_owner::resized()) say(terminal_owner::resized() ? '2' : 'R');
        ::usleep(1000);
      }
    });
    ASSERT_TRUE(child.reported('T'));
    ASSERT_TRUE(child.modes_raw(use == Use::kScreen));
    for (int round = 0; round < 2; ++round) {
      child.signal(SIGTSTP);
      ASSERT_TRUE(child.stopped());
      EXPECT_TRUE(child.modes_found());
      child.signal(SIGCONT);
      if (use == Use::kScreen) {
        ASSERT_TRUE(child.reported('C'));
      }
      EXPECT_TRUE(child.modes_raw(use == Use::kScreen));
    }
    if (use == Use::kScreen) {
      child.signal(SIGWINCH);
      EXPECT_TRUE(child.reported('R'));
    }
    child.signal(SIGINT);
    EXPECT_EQ(child.status(), 128 + SIGINT);
    EXPECT_TRUE(child.modes_found());
    const std::string once = given_back(use, true);
    EXPECT_EQ(child.screen(), once + once + once);  // two stops and the end
  }
}

// The handlers found are put back with the terminal; while it is held for the
// keyboard alone, a file-size limit stays as the holder set it (ignored, so a
// write elsewhere fails and is reported).
TEST(TerminalOwner, LeavesTheSignalsAsFound) {
  for (const Use use : {Use::kKeyboard, Use::kScreen}) {
    SCOPED_TRACE(name(use));
    Child child(use == Use::kScreen, [use] {
      struct sigaction mine {};
      mine.sa_handler = [](int) { say('M'); };
      sigemptyset(&mine.sa_mask);
      ::sigaction(SIGINT, &mine, nullptr);
      ::signal(SIGXFSZ, SIG_IGN);
      take_or_end(use);
      if (use == Use::kKeyboard) {
        ::raise(SIGXFSZ);
        say('X');
      }
      terminal_owner::give_back();
      ::raise(SIGINT);
      ::raise(SIGXFSZ);
      say('X');
      _exit(0);
    });
    ASSERT_TRUE(child.reported('T'));
    if (use == Use::kKeyboard) {
      EXPECT_TRUE(child.reported('X'));
    }
    EXPECT_TRUE(child.reported('M'));
    EXPECT_TRUE(child.reported('X'));
    EXPECT_EQ(child.status(), 0);
    EXPECT_TRUE(child.modes_found());
  }
}

// One holder at a time; given back, the terminal can be taken again. Without
// a terminal nothing is taken and nothing changes.
TEST(TerminalOwner, OneHolderAtATime) {
  Child child(true, [] {
    take_or_end(Use::kKeyboard);
    std::string error;
    say(!terminal_owner::take(Use::kScreen, kScreenBack, error) && error == "the terminal is already in use" &&
                terminal_owner::held()
            ? 'U'
            : '?');
    terminal_owner::give_back();
    say(terminal_owner::held() ? '?' : 'B');
    take_or_end(Use::kScreen);
    terminal_owner::give_back();
    // Standard input a file.
    ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    const bool taken = terminal_owner::take(Use::kKeyboard, {}, error);
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    say(!taken && !terminal_owner::held() && error == "standard input is not a terminal" &&
                after.sa_handler == before.sa_handler
            ? 'N'
            : '?');
    _exit(0);
  });
  ASSERT_TRUE(child.reported('T'));
  EXPECT_TRUE(child.reported('U'));
  EXPECT_TRUE(child.reported('B'));
  EXPECT_TRUE(child.reported('T'));
  EXPECT_TRUE(child.reported('N'));
  EXPECT_EQ(child.status(), 0);
  EXPECT_TRUE(child.modes_found());
  EXPECT_EQ(child.screen(), kScreenBack);  // the screen's holder gave it back
}

}  // namespace
}  // namespace host
