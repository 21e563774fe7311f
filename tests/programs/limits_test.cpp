// SPDX-License-Identifier: MIT
// Runs at the edge of what the system allows: an address-space limit that
// some allocation meets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/programs/run_program.h"

#if defined(MANDELBROT_EXPLORER) && defined(MANDELBROT_DIRECT) && defined(SIERPINSKI_TRIANGLE)
namespace {

// The sanitizers reserve far more address space than any limit here leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Under address-space limits from small to ample, a run either completes, or
// meets the limit and says so in one line (`PROG: out of memory`, or a
// capture that could not be written) with status 1: never an abort and a
// core dump. Limits so small that the C library's own start fails, before the
// program runs at all, are passed over.
TEST(Limits, OutOfMemoryIsOneLineAndStatusOne) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limits leave";
  for (const char* program : {MANDELBROT_DIRECT, MANDELBROT_EXPLORER, SIERPINSKI_TRIANGLE}) {
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    int out_of_memory = 0, completed = 0;
    for (int kib = 2000; kib <= 12000; kib += 200) {
      programs::Workdir w;
      const auto err = w.path() / "err";
      const std::string cmd = "ulimit -c 0; ulimit -v " + std::to_string(kib) + "; exec " + programs::quote(program) +
                              " --display=none --keys 'x\\r\\r\\rx' --screenshot " +
                              programs::quote((w.path() / "s.png").string()) + " </dev/null >/dev/null 2>" +
                              programs::quote(err.string());
      const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
      const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
      const std::string said = programs::read_file(err);
      if (status == 128 + SIGSEGV && said.empty()) continue;  // the C library could not start
      if (status == 127 || status == 126) continue;           // nor the shell that runs it
      ASSERT_TRUE(status == 0 || status == 1) << name << " at " << kib << " KiB: status " << status << ": " << said;
      if (status == 0) {
        ++completed;
        continue;
      }
      const bool one_line = said.find('\n') == said.size() - 1;
      EXPECT_TRUE(one_line && (said == name + ": out of memory\n" || said.rfind(name + ": cannot write ", 0) == 0))
          << name << " at " << kib << " KiB: " << said;
      if (said == name + ": out of memory\n") ++out_of_memory;
    }
    EXPECT_GT(out_of_memory, 0) << name << ": no limit was met";
    std::printf("%s: out of memory at %d limits, complete at %d\n", name.c_str(), out_of_memory, completed);
    EXPECT_GT(completed, 0) << name << ": no limit was enough";
  }
}

// A stack of 16 KiB (`ulimit -s 16`) is enough for a whole run: answers read
// from redirected input, both captures over files already there. The C
// library's own formatting of numbers takes most of it; no buffer of the
// programs' is on the stack. The stack's place is not randomised here, since
// that alone may take up to 8 KiB of so small a stack; the limit is set once
// setarch has turned randomisation off, for setarch's own start, randomised,
// may not fit in it. The program runs with an empty environment: the
// environment's strings are on the stack too, and the stack measured is the
// program's, whatever the environment of the suite's caller.
TEST(Limits, ASmallStackIsEnough) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' frames are larger than the stack allows";
  for (const char* program : {MANDELBROT_DIRECT, MANDELBROT_EXPLORER, SIERPINSKI_TRIANGLE}) {
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    programs::Workdir w;
    const auto in = w.path() / "in", err = w.path() / "err", png = w.path() / "s.png", dump = w.path() / "d.bin";
    std::ofstream(in) << "x\n\n\n\nx";
    std::ofstream(png) << "old";
    std::ofstream(dump) << "old";
    const std::string run = "ulimit -s 16; exec " + programs::quote(program) +
                            " --display=none --clock 12:00:00.00 --screenshot " + programs::quote(png.string()) +
                            " --dump-video " + programs::quote(dump.string());
    const std::string cmd = "ulimit -c 0; exec setarch -R env -i /bin/sh -c " + programs::quote(run) + " <" +
                            programs::quote(in.string()) + " >/dev/null 2>" + programs::quote(err.string());
    const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << name << ": ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0) << name << ": " << programs::read_file(err);
    EXPECT_EQ(programs::read_file(dump).size(), 3u * 65536) << name;
    EXPECT_EQ(programs::read_file(png).substr(1, 3), "PNG") << name;
  }
}

}  // namespace
#endif
