// SPDX-License-Identifier: MIT
// Many runs in one process, as a rerun by pointing and the page make them: a
// run after any earlier run, whatever program that was and however it ended
// (whole, stopped with Z, interrupted, interrupted by a rerun, ended by an
// exception), gives exactly what a fresh process gives: console bytes,
// screenshot, dump and exit status, byte for byte against the built program
// run on its own.
//
// The programs' mains are compiled into this test under other names, as the
// page compiles them (see CMakeLists.txt), and run through the host's run
// loop in this process: headless, standard input at its end, standard output
// into a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "direct/main_flow.h"
#include "explorer/main_flow.h"
#include "host/captures/dump.h"
#include "host/captures/png.h"
#include "host/run/front_end.h"
#include "host/run/options.h"
#include "host/run/run_loop.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "run_program.h"
#include "triangle/main_flow.h"

int mandelbrot_explorer_main(int argc, char** argv);
int mandelbrot_direct_main(int argc, char** argv);
int sierpinski_triangle_main(int argc, char** argv);
int gfx_example_main(int argc, char** argv);

namespace {

constexpr const char* kClock = "12:00:00.00";

struct Program {
  const char* name;
  const char* executable;
  int (*main)(int, char**);
  int (*main_flow)();      // null: not reachable apart from its main
  std::string whole;       // keys of a whole run
  std::string stop;        // keys that stop it with Z mid-picture
  std::string to_picture;  // keys that start its picture
};

const std::vector<Program>& programs_under_test() {
  static const std::vector<Program> all = {
      {"mandelbrot-explorer", MANDELBROT_EXPLORER, mandelbrot_explorer_main, explorer::main_flow,
       "x\\r\\r\\rxab", "x\\r\\r\\rx\\p{20000}z", "x\\r\\r\\rx"},
      {"mandelbrot-direct", MANDELBROT_DIRECT, mandelbrot_direct_main, direct::main_flow, "x-1.5\\r-1\\r2\\rx",
       "x\\r\\r\\rx\\p{20000}z", "x\\r\\r\\rx"},
      {"sierpinski-triangle", SIERPINSKI_TRIANGLE, sierpinski_triangle_main, triangle::main_flow, "x",
       "x\\p{10000}z", "x"},
      {"gfx-example", GFX_EXAMPLE, gfx_example_main, nullptr, "abcdefgh", "az", ""},
  };
  return all;
}

// What a run left: its status, console bytes and captures.
struct Outcome {
  int status = -1;
  std::string out;
  std::string png, dump;
};

void expect_same(const Outcome& got, const Outcome& fresh, const std::string& what) {
  EXPECT_EQ(got.status, fresh.status) << what;
  EXPECT_TRUE(got.out == fresh.out) << what << ": the console bytes differ (" << got.out.size() << " against "
                                    << fresh.out.size() << ")";
  EXPECT_FALSE(fresh.png.empty()) << what;
  EXPECT_TRUE(got.png == fresh.png) << what << ": the screenshot differs";
  EXPECT_TRUE(got.dump == fresh.dump) << what << ": the video memory differs";
}

// The built program on its own: a fresh process.
Outcome fresh_process(const Program& p, const std::string& keys) {
  programs::Workdir w;
  const std::string png = (w.path() / "s.png").string();
  const programs::Run r = programs::run(p.executable, {"--keys", keys, "--clock", kClock, "--screenshot", png});
  return {r.status, r.out, programs::read_file(png), std::string(r.dump.begin(), r.dump.end())};
}

// Standard input and output of this process moved for one call: input at its
// end, output into a file.
class Redirected {
 public:
  explicit Redirected(const std::string& out_path) {
    std::fflush(stdout);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    close(in);
    close(out);
  }
  ~Redirected() {
    std::fflush(stdout);
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    close(saved_in_);
    close(saved_out_);
  }

 private:
  int saved_in_ = -1, saved_out_ = -1;
};

// The program's main in this process, headless, as a user runs it.
Outcome in_process(const Program& p, const std::string& keys) {
  programs::Workdir w;
  const std::string png = (w.path() / "s.png").string(), dump = (w.path() / "d").string(),
                    out = (w.path() / "out").string();
  std::vector<std::string> args = {p.name,      "--display=none", "--keys",       keys, "--clock",
                                   kClock,      "--screenshot",   png,          "--dump-video", dump};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome o;
  {
    const Redirected redirected(out);
    o.status = p.main(int(argv.size() - 1), argv.data());
  }
  o.out = programs::read_file(out);
  o.png = programs::read_file(png);
  o.dump = programs::read_file(dump);
  return o;
}

// A display that ends the run itself, mid-picture: at its `at`-th poll (or
// its first wait) it answers an interrupt or a rerun, or throws. After that
// it is a headless run's: input at its end, console bytes and captures kept.
struct Thrown {};
class EndingDisplay final : public host::FrontEnd {
 public:
  enum How { kInterrupt, kRerun, kThrow };
  EndingDisplay(How how, int at, std::string rerun_keys, std::string dir)
      : how_(how), at_(at), rerun_keys_(std::move(rerun_keys)), dir_(std::move(dir)) {}

  bool start(std::string&) override { return true; }
  void stop() override {}
  bool output_failed() const override { return false; }

  platform::HostAnswer poll(std::vector<platform::Key>&) override {
    if (!ended_ && ++polls_ >= at_) return end();
    return {};  // a terminal nobody types at: the run goes on
  }
  platform::HostAnswer wait(std::vector<platform::Key>&) override {
    if (!ended_) return end();
    return platform::input_goes_on(false);
  }
  void console_output(std::string_view bytes) override {
    if (ended_) out.append(bytes);
  }
  void capture(const platform::Machine& m) override {
    if (!ended_) return;
    platform::Frame frame;
    platform::render_frame(m, frame);
    std::string error;
    EXPECT_TRUE(host::write_png(frame, dir_ + "/s.png", error)) << error;
    EXPECT_TRUE(host::write_dump(m, dir_ + "/d", error)) << error;
  }

  bool ended() const { return ended_; }
  std::string out;  // console bytes after the end

 private:
  platform::HostAnswer end() {
    ended_ = true;
    if (how_ == kThrow) throw Thrown{};
    platform::HostAnswer a{how_ == kRerun ? platform::HostAnswer::kRerun : platform::HostAnswer::kInterrupt, {}};
    std::string error;
    EXPECT_TRUE(platform::parse_key_script(rerun_keys_, a.keys, error)) << error;
    return a;
  }

  How how_;
  int at_, polls_ = 0;
  std::string rerun_keys_, dir_;
  bool ended_ = false;
};

enum class Ending { kWhole, kStopped, kInterrupted, kRerun, kException };

const char* name_of(Ending e) {
  switch (e) {
    case Ending::kWhole: return "whole";
    case Ending::kStopped: return "stopped with Z";
    case Ending::kInterrupted: return "interrupted";
    case Ending::kRerun: return "interrupted by a rerun";
    case Ending::kException: return "ended by an exception";
  }
  return "?";
}

// The earlier run, of `p`, ended as `e`. A rerun's own run (the same
// program's whole run) is checked against a fresh process too.
void earlier_run(const Program& p, Ending e) {
  switch (e) {
    case Ending::kWhole: in_process(p, p.whole); return;
    case Ending::kStopped: in_process(p, p.stop); return;
    default: break;
  }
  ASSERT_NE(p.main_flow, nullptr);
  programs::Workdir w;
  const EndingDisplay::How how = e == Ending::kRerun       ? EndingDisplay::kRerun
                                 : e == Ending::kException ? EndingDisplay::kThrow
                                                           : EndingDisplay::kInterrupt;
  // The answers typed, then a pause of 5000 input-status calls (points or
  // steps) before the host is first asked: the display ends the run there.
  host::Options options;
  std::string error;
  ASSERT_TRUE(platform::parse_key_script(p.to_picture + "\\p{5000}", options.keys, error)) << error;
  platform::DosTime clock{};
  ASSERT_TRUE(host::parse_clock(kClock, clock));
  options.clock = clock;
  EndingDisplay display(how, 1, p.whole, w.path().string());
  if (e == Ending::kException) {
    EXPECT_THROW(host::run_loop(display, options, p.main_flow), Thrown);
    return;
  }
  const host::LoopEnd end = host::run_loop(display, options, p.main_flow);
  ASSERT_TRUE(display.ended()) << p.name << ": the picture was over before the display ended it";
  if (e == Ending::kInterrupted) {
    EXPECT_TRUE(end.interrupted);
    EXPECT_EQ(end.status, platform::kInterruptedStatus);
    return;
  }
  const Outcome rerun{end.status, display.out, programs::read_file(w.path() / "s.png"),
                      programs::read_file(w.path() / "d")};
  expect_same(rerun, fresh_process(p, p.whole), std::string(p.name) + "'s rerun");
}

using Case = std::tuple<int, Ending>;

// Every program ended every way, but gfx-example, which its display alone
// ends otherwise than wholly or with Z.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (int p = 0; p < int(programs_under_test().size()); ++p)
    for (const Ending e : {Ending::kWhole, Ending::kStopped, Ending::kInterrupted, Ending::kRerun, Ending::kException})
      if (programs_under_test()[std::size_t(p)].main_flow || e == Ending::kWhole || e == Ending::kStopped)
        all.emplace_back(p, e);
  return all;
}

class OneProcess : public ::testing::TestWithParam<Case> {};

TEST_P(OneProcess, ARunAfterAnyOtherIsAFreshProcesssRun) {
  const Program& earlier = programs_under_test()[std::size_t(std::get<0>(GetParam()))];
  const Ending ending = std::get<1>(GetParam());
  earlier_run(earlier, ending);
  // Each program then, with nothing typed: every key read finds the input
  // at its end, so each is a wait, and the capture is taken at the first
  // after the program has drawn.
  for (const Program& next : programs_under_test()) {
    expect_same(in_process(next, ""), fresh_process(next, ""),
                std::string(next.name) + " after " + earlier.name + " " + name_of(ending));
  }
}

INSTANTIATE_TEST_SUITE_P(EarlierRuns, OneProcess, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string name = programs_under_test()[std::size_t(std::get<0>(info.param))].name;
  name += std::string("_") + name_of(std::get<1>(info.param));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
