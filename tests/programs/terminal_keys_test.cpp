// SPDX-License-Identifier: MIT
// Keys typed at a terminal (a pseudo-terminal of the test's own): read one at
// a time whatever standard output is, a cursor key whose sequence comes in two
// reads taken as one key, a lone Esc still Esc, and the terminal's modes given
// back as found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/run_program.h"

#if defined(MANDELBROT_EXPLORER)
namespace {

using Clock = std::chrono::steady_clock;

// The explorer with standard input a terminal and standard output either the
// same terminal or a file.
class TypedAtATerminal {
 public:
  // `env`: NAME=VALUE to set, or NAME alone to unset.
  TypedAtATerminal(const std::vector<std::string>& args, bool output_to_file,
                   const std::vector<std::string>& env = {}) {
    out_path_ = (dir_.path() / "out").string();
    termios modes{};
    cfmakeraw(&modes);
    modes.c_lflag |= ICANON | ECHO | ISIG;  // a shell's cooked terminal
    modes.c_iflag |= ICRNL;
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VMIN] = 1;
    winsize size{25, 80, 0, 0};
    // The modes are read before the program starts: read after the fork,
    // they could already be the program's own.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, &modes, &size) != 0) return;
    tcgetattr(master_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      ::close(master_);
      if (login_tty(slave) != 0) _exit(127);
      if (output_to_file) {
        const int fd = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
      }
      std::vector<std::string> words{MANDELBROT_EXPLORER};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      for (const std::string& e : env) {
        const std::size_t eq = e.find('=');
        if (eq == std::string::npos) ::unsetenv(e.c_str());
        else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    ::close(slave);
    to_file_ = output_to_file;
  }
  ~TypedAtATerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Waits up to 10 s for the output to hold `text`.
  bool wait_for(const std::string& text) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      drain();
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string output() { return to_file_ ? programs::read_file(out_path_) : screen_; }

  // The status the program ends with (-1 if it does not within 10 s).
  int status() {
    for (int i = 0; i < 1000; ++i) {
      drain();
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // The terminal's modes are as they were before the program started.
  bool modes_as_before() {
    termios now{};
    tcgetattr(master_, &now);
    return now.c_iflag == before_.c_iflag && now.c_lflag == before_.c_lflag && now.c_oflag == before_.c_oflag &&
           std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
  }

 private:
  void drain() {
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      screen_.append(buf, std::size_t(n));
    }
  }

  programs::Workdir dir_;
  std::string out_path_, screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool to_file_ = false, ended_ = false;
  termios before_{};
};

// The dialogue: a key without Enter, an answer followed by a cursor key
// whose sequence comes in two reads (which must not cancel it, as Esc would),
// an answer cancelled by a lone Esc and typed again, then Ctrl-C.
void answer_with_keys(TypedAtATerminal& t) {
  ASSERT_TRUE(t.wait_for("Depress any key to continue"));
  t.type("x");  // no Enter: read as typed
  ASSERT_TRUE(t.wait_for("Enter ACORNER")) << t.output();
  t.type("-1.5");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  t.type("[D\r");
  // (The value alone: a terminal may get the blanks before it as a move.)
  ASSERT_TRUE(t.wait_for("-1.500000")) << t.output();
  ASSERT_TRUE(t.wait_for("Enter BCORNER"));
  t.type("-1.7");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.type("-1.2\r");
  ASSERT_TRUE(t.wait_for("-1.200000")) << t.output();
  t.type("\x03");
}

TEST(TerminalKeys, ReadAsTypedWithStandardOutputAFile) {
  TypedAtATerminal t({"--display=auto"}, true);
  answer_with_keys(t);
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.modes_as_before());
}

TEST(TerminalKeys, ReadAsTypedAtTheTerminalFrontEnd) {
  TypedAtATerminal t({"--display=terminal", "--term-graphics=none"}, false);
  answer_with_keys(t);
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.modes_as_before());
}

// What a terminal may send that is no key (its answers and reports, the
// Linux console's F1), typed at the ACORNER prompt just before the answer:
// none of its bytes reaches the answer, which reads back as typed.
TEST(TerminalKeys, WhatIsNoKeyNeverReachesTheProgramAsText) {
  const struct {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"device attributes", "\x1b[?62;4c"},
      {"the Linux console's F1", "\x1b[[A"},
      {"an SGR mouse report", "\x1b[<0;12;5M"},
      {"a cursor shape", "\x1b[2 q"},
      {"an OSC answer", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
      {"a DCS answer", "\x1bP1$r0m\x1b\\"},
  };
  for (const auto& c : cases) {
    TypedAtATerminal t({"--display=auto"}, true);
    ASSERT_TRUE(t.wait_for("Depress any key to continue")) << c.what;
    t.type("x");
    ASSERT_TRUE(t.wait_for("Enter ACORNER")) << c.what;
    t.type(c.bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.type("-1.5\r");
    ASSERT_TRUE(t.wait_for("ACORNER is")) << c.what;
    EXPECT_TRUE(t.wait_for("ACORNER is            -1.500000")) << c.what << ": " << t.output();
    t.type("\x03");
    EXPECT_EQ(t.status(), 130) << c.what;
  }
}

// Whether `out` has an SGR sequence (ESC [ ... m) that sets a colour.
bool sets_a_colour(const std::string& out) {
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end == out.size() || out[end] != 'm') continue;
    const std::string params = out.substr(at + 2, end - at - 2);
    std::size_t from = 0;
    while (from <= params.size()) {
      std::size_t semi = params.find(';', from);
      if (semi == std::string::npos) semi = params.size();
      const int n = semi > from ? std::atoi(params.substr(from, semi - from).c_str()) : 0;
      if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) return true;
      from = semi + 1;
    }
  }
  return false;
}

// A terminal that shows no colour or images (TERM unset, empty or dumb) gets
// the picture's text alone, with no colour: as --term-graphics=none. Any
// other gets the picture (here in block symbols, UTF-8).
TEST(TerminalKeys, APlainTerminalGetsTextWithoutColourOrPictures) {
  const struct {
    const char* term;
    bool plain;
  } cases[] = {{nullptr, true}, {"", true}, {"dumb", true}, {"xterm-256color", false}};
  for (const auto& c : cases) {
    const std::string shown = c.term ? c.term : "(unset)";
    TypedAtATerminal t({"--display=terminal", "--keys", "x\\r\\r\\rx"}, false,
                       {c.term ? std::string("TERM=") + c.term : std::string("TERM"), "LANG=C.UTF-8", "LC_ALL"});
    ASSERT_TRUE(t.wait_for("SIDE is")) << shown;
    // The picture, once drawn, is shown before the program waits for its key.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    t.type("\x03");
    EXPECT_EQ(t.status(), 130) << shown;
    const std::string out = t.output();
    const bool picture = std::any_of(out.begin(), out.end(), [](char ch) { return uint8_t(ch) >= 0x80; });
    const bool colour = sets_a_colour(out);
    EXPECT_EQ(picture, !c.plain) << shown;
    EXPECT_EQ(colour, !c.plain) << shown;
  }
}

}  // namespace
#endif
