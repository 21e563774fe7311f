// SPDX-License-Identifier: MIT
// Runs at the edge of what the system allows: an address-space limit that
// some allocation meets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace
#endif
