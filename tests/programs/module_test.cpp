// SPDX-License-Identifier: MIT
// A program beside a damaged window module: the module is looked at before it
// is opened, and a file cut short or not a shared object is one line naming it
// and status 3, as a window that cannot be had, instead of a crash (a segment
// mapped past the end of a file faults with SIGBUS when touched).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/programs/run_program.h"

#if defined(MANDELBROT_DIRECT) && defined(Z100_WINDOW_MODULE)
namespace {

namespace fs = std::filesystem;

TEST(Modules, ADamagedWindowModuleIsOneLineAndStatusThree) {
  const std::string whole = programs::read_file(Z100_WINDOW_MODULE);
  ASSERT_GT(whole.size(), 4096u);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in its header", whole.substr(0, 40)},
      {"cut in its program headers", whole.substr(0, 100)},
      {"cut at 1 KiB", whole.substr(0, 1024)},
      {"cut at a quarter", whole.substr(0, whole.size() / 4)},
      {"cut at a half", whole.substr(0, whole.size() / 2)},
      {"text", std::string(8192, 'x')},
      {"its header zeroed", std::string(64, '\0') + whole.substr(64)},
  };
  const fs::path program = MANDELBROT_DIRECT;
  for (const auto& c : cases) {
    programs::Workdir w;
    // The program as it is installed beside its module (and its twin, where
    // the program leaves its live displays to one).
    fs::copy_file(program, w.path() / program.filename());
    const fs::path twin = program.string() + "-live";
    if (fs::exists(twin)) fs::copy_file(twin, w.path() / twin.filename());
    std::ofstream(w.path() / "z100-window.so", std::ios::binary) << c.bytes;
    const auto err = w.path() / "err";
    // A display named, so the module is opened (none is reached: it fails first).
    const std::string cmd = "ulimit -c 0; DISPLAY=:4077 exec " + programs::quote((w.path() / program.filename()).string()) +
                            " --display=window </dev/null >/dev/null 2>" + programs::quote(err.string());
    const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
    const std::string said = programs::read_file(err);
    ASSERT_TRUE(WIFEXITED(raw)) << c.name << ": ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 3) << c.name << ": " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": " << said;
    EXPECT_EQ(said.rfind("mandelbrot-direct: --display=window: the window module (z100-window.so) at ", 0), 0u)
        << c.name << ": " << said;
  }
}

// Installed without the window's package: one line naming the package.
TEST(Module, AMissingWindowNamesItsPackage) {
  programs::Workdir w;
  const fs::path program = MANDELBROT_DIRECT;
  fs::copy_file(program, w.path() / program.filename());
  const auto err = w.path() / "err";
  const std::string cmd = "DISPLAY=:4077 exec " + programs::quote((w.path() / program.filename()).string()) +
                          " --display=window </dev/null >/dev/null 2>" + programs::quote(err.string());
  const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 3);
  EXPECT_EQ(programs::read_file(err),
            "mandelbrot-direct: --display=window: the window module (z100-window.so) is not installed: install the package "
            "z100-fractals-window\n");
}

}  // namespace
#endif
