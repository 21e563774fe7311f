// SPDX-License-Identifier: MIT
// A program beside a damaged window module: the module is looked at before it
// is opened, and a file cut short or not a shared object is one line naming it
// and status 3, as a window that cannot be had, instead of a crash (a segment
// mapped past the end of a file faults with SIGBUS when touched).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// Installed without the window's package: one line naming the folders looked
// in (the program's own, the module folder reached from it, the installed
// module folder; tidied, each once) and the package.
TEST(Module, AMissingWindowNamesWhereItLookedAndItsPackage) {
  programs::Workdir w;
  const fs::path program = MANDELBROT_DIRECT;
  fs::copy_file(program, w.path() / program.filename());
  const auto err = w.path() / "err";
  const std::string cmd = "DISPLAY=:4077 exec " + programs::quote((w.path() / program.filename()).string()) +
                          " --display=window </dev/null >/dev/null 2>" + programs::quote(err.string());
  const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 3);
  const std::string own = fs::canonical(w.path()).string() + "/";
  const std::string from_bin = fs::path(own + Z100_MODULES_FROM_BIN).lexically_normal().string();
  const std::string installed = fs::path(Z100_MODULES_DIR).lexically_normal().string();
  ASSERT_NE(from_bin, installed) << "the test's folder is the installed one";
  EXPECT_EQ(programs::read_file(err), "mandelbrot-direct: --display=window: the window module (z100-window.so) is not "
                                      "installed (looked in " +
                                          own + ", " + from_bin + " and " + installed +
                                          "): install the package z100-fractals-window\n");
}

// A copy of mandelbrot-direct in a folder of its own, beside whatever is put
// at its window module's name.
class ProgramCopy {
 public:
  ProgramCopy() {
    const fs::path program = MANDELBROT_DIRECT;
    fs::copy_file(program, dir_.path() / program.filename());
    const fs::path twin = program.string() + "-live";
    if (fs::exists(twin)) fs::copy_file(twin, dir_.path() / twin.filename());
  }
  const fs::path& path() const { return dir_.path(); }
  fs::path module() const { return dir_.path() / "z100-window.so"; }

  // Runs the program asking for the window (none can be reached), at most
  // 10 s; its exit status (128 + N for signal N, 124 for the time-out) and
  // what it said on standard error.
  int run(std::string& said, const std::string& env = "") const {
    const auto err = dir_.path() / "err";
    const std::string cmd = "ulimit -c 0; " + env + " DISPLAY=:4077 exec timeout 10 " +
                            programs::quote((dir_.path() / "mandelbrot-direct").string()) +
                            " --display=window </dev/null >/dev/null 2>" + programs::quote(err.string());
    const int raw = std::system(("sh -c " + programs::quote(cmd)).c_str());
    said = programs::read_file(err);
    fs::remove(err);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

 private:
  programs::Workdir dir_;
};

#if defined(Z100_PLANTED_MODULE)
// What a program will not load, refused in one line with status 3 before any
// of its code runs (the planted module's constructor leaves a mark): a module
// or folder that others than its owner may write, or that belongs to another
// user (anyone who may replace it runs code as whoever runs the program), and
// what is not a regular file, a pipe among them, which must not hold the
// program up. A module that passes is loaded (its mark left), so the mark
// shows what it should.
TEST(Modules, AModuleOthersMayReplaceOrThatIsNoFileIsRefusedBeforeItsCodeRuns) {
  enum Plant { kModule, kFifo, kFolder, kZero };
  const struct {
    const char* name;
    Plant plant;
    mode_t folder_mode, module_mode;
    bool another_owner;
    std::string reason;  // "" when it is loaded
  } cases[] = {
      {"a folder anyone may write", kModule, 0777, 0644, false, "its folder * may be written by others than its owner"},
      {"a folder its group may write", kModule, 0775, 0644, false, "its folder * may be written by others than its owner"},
      {"a module anyone may write", kModule, 0755, 0666, false, "it may be written by others than its owner"},
      {"a module its group may write", kModule, 0755, 0664, false, "it may be written by others than its owner"},
      {"a module of another user", kModule, 0755, 0644, true, "it belongs to another user"},
      {"a pipe", kFifo, 0755, 0644, false, "is not a regular file"},
      {"a folder", kFolder, 0755, 0755, false, "is not a regular file"},
      {"the zero device", kZero, 0755, 0644, false, "is not a regular file"},
      {"a module kept safe", kModule, 0755, 0644, false, ""},
  };
  for (const auto& c : cases) {
    if (c.another_owner && getuid() != 0) {
      std::printf("skipped \"%s\": needs root, to give the module to another user\n", c.name);
      continue;
    }
    ProgramCopy p;
    const fs::path mark = p.path().string() + "-mark";
    switch (c.plant) {
      case kModule: fs::copy_file(Z100_PLANTED_MODULE, p.module()); break;
      case kFifo: ASSERT_EQ(mkfifo(p.module().c_str(), 0644), 0); break;
      case kFolder: fs::create_directory(p.module()); break;
      case kZero: fs::create_symlink("/dev/zero", p.module()); break;
    }
    if (c.plant != kZero) {
      ASSERT_EQ(chmod(p.module().c_str(), c.module_mode), 0);
    }
    if (c.another_owner) {
      ASSERT_EQ(chown(p.module().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(p.path().c_str(), c.folder_mode), 0);
    std::string said;
    const int status = p.run(said, "Z100_PLANTED_MARK=" + programs::quote(mark.string()));
    const bool ran = fs::exists(mark);
    fs::remove(mark);
    EXPECT_EQ(status, 3) << c.name << ": " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": " << said;
    const std::string start = "mandelbrot-direct: --display=window: the window module (z100-window.so) ";
    EXPECT_EQ(said.rfind(start, 0), 0u) << c.name << ": " << said;
    if (c.reason.empty()) {
      EXPECT_TRUE(ran) << c.name << ": its constructor did not run: " << said;
      continue;
    }
    EXPECT_FALSE(ran) << c.name << ": its constructor ran";
    // The reason, with the folder's name where it says '*'.
    std::string reason = c.reason;
    if (const std::size_t star = reason.find('*'); star != std::string::npos)
      reason.replace(star, 1, p.path().string() + "/");
    EXPECT_EQ(said, start + "at " + p.module().string() + " " + (c.plant == kModule ? "is not safe: " : "") + reason +
                        "\n")
        << c.name;
  }
}
#endif

// The module's name swapped back and forth between a whole module and one cut
// short while the program starts, a few hundred times: what is loaded is the
// file that was checked, so each run ends with status 3 (the whole module
// finds no display server; the cut one is refused), never with a signal.
TEST(Modules, AModuleSwappedWhileItIsOpenedIsTheFileChecked) {
  ProgramCopy p;
  const fs::path whole = p.path() / "whole", cut = p.path() / "cut", next = p.path() / "next";
  fs::copy_file(Z100_WINDOW_MODULE, whole);
  std::ofstream(cut, std::ios::binary) << programs::read_file(Z100_WINDOW_MODULE).substr(0, fs::file_size(whole) / 2);
  fs::permissions(whole, fs::perms(0644));
  fs::permissions(cut, fs::perms(0644));
  fs::copy_file(whole, p.module());
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (bool which = false; !done.load(); which = !which) {
      std::error_code ec;
      fs::create_hard_link(which ? whole : cut, next, ec);
      fs::rename(next, p.module(), ec);
    }
  });
  int signalled = 0, refused = 0, loaded = 0;
  constexpr int kRuns = 300;
  for (int i = 0; i < kRuns; ++i) {
    std::string said;
    // (Under the sanitizers: the system's display libraries that the whole
    // module brings keep allocations to the end, which the leak check would
    // count against the program, as in the window test.)
    const int status = p.run(said, "ASAN_OPTIONS=detect_leaks=0");
    if (status > 128) ++signalled;
    EXPECT_EQ(status, 3) << "run " << i << ": " << said;
    if (said.find("is damaged") != std::string::npos) ++refused;
    else ++loaded;
  }
  done = true;
  swapper.join();
  EXPECT_EQ(signalled, 0) << "of " << kRuns;
  std::printf("%d runs: %d found the module cut short, %d loaded it whole\n", kRuns, refused, loaded);
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
#endif
