// SPDX-License-Identifier: MIT
// Headless runs whose output cannot be written: a reader that went away, a
// file-size limit, a full device, two captures named for one file. Each is
// reported, the run ends with a failure status and what could be written is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"

#if defined(MANDELBROT_EXPLORER) && defined(MANDELBROT_DIRECT)
namespace {

namespace fs = std::filesystem;

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs `program --display=none args...` with standard output into a pipe
// whose reader takes the first 10 bytes and goes away, as `| head -c 10`
// does; standard input is a pipe that ends only after that, so the program
// is still writing when the reader has gone. Standard error goes to `err`.
int run_into_closed_pipe(const char* program, const std::vector<std::string>& args, const fs::path& err,
                         std::string& head) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, 2);
    for (const int fd : {in[0], in[1], out[0], out[1], e}) close(fd);
    std::vector<std::string> words{program, "--display=none"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  char buf[10];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = read(out[0], buf + got, sizeof buf - got);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  head.assign(buf, got);
  close(out[0]);  // the reader has gone
  close(in[1]);   // and now input ends: the program goes on writing
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FailedOutput, ABrokenPipeIsReportedAndTheCapturesAreStillWritten) {
  const struct {
    const char* program;
    const char* name;
    unsigned height, lines_per_row;
  } cases[] = {{MANDELBROT_DIRECT, "mandelbrot-direct", 225, 9}, {MANDELBROT_EXPLORER, "mandelbrot-explorer", 240, 16}};
  for (const auto& c : cases) {
    programs::Workdir w;
    const fs::path png = w.path() / "s.png", dump = w.path() / "d.bin", err = w.path() / "err";
    std::string head;
    const int status = run_into_closed_pipe(c.program, {"--screenshot", png, "--dump-video", dump}, err, head);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(head.size(), 10u) << c.name;
    const std::string message = programs::read_file(err);
    EXPECT_EQ(message, std::string(c.name) + ": cannot write the console output to standard output: Broken pipe\n");
    const std::string planes = programs::read_file(dump);
    ASSERT_EQ(planes.size(), 3u * 65536) << c.name;
    programs::expect_png_shows_dump(png, std::vector<uint8_t>(planes.begin(), planes.end()), c.height,
                                    c.lines_per_row);
  }
}

// Runs a shell command line; its exit status.
int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(FailedOutput, AFileSizeLimitLeavesTheOldCapturesAsTheyWere) {
  programs::Workdir w;
  const fs::path png = w.path() / "x.png", dump = w.path() / "x.bin", err = w.path() / "err";
  std::ofstream(png) << "the good picture";
  std::ofstream(dump) << "the good dump";
  // 4 blocks of 1,024 bytes: less than either capture needs.
  const std::string command = "ulimit -f 4; " + programs::quote(MANDELBROT_EXPLORER) +
                              " --display=none --screenshot " + programs::quote(png) + " --dump-video " +
                              programs::quote(dump) + " < /dev/null > /dev/null 2> " + programs::quote(err);
  EXPECT_EQ(shell("bash -c " + programs::quote(command)), 1);
  EXPECT_TRUE(programs::read_file(png) == "the good picture") << "the old picture was lost";
  EXPECT_TRUE(programs::read_file(dump) == "the good dump") << "the old dump was lost";
  EXPECT_EQ(names_in(w.path()), (std::vector<std::string>{"err", "x.bin", "x.png"}));
  EXPECT_EQ(programs::read_file(err), "mandelbrot-explorer: cannot write " + png.string() +
                                          ": File too large\nmandelbrot-explorer: cannot write " + dump.string() +
                                          ": File too large\n");
}

// Console output to a full device: one line with the system's reason, and
// the captures still written.
TEST(FailedOutput, ConsoleOutputToAFullDeviceIsOneLineWithTheReason) {
  for (const char* program : {MANDELBROT_DIRECT, MANDELBROT_EXPLORER}) {
    const std::string name = fs::path(program).filename().string();
    programs::Workdir w;
    const fs::path err = w.path() / "err", png = w.path() / "s.png";
    const std::string command = programs::quote(program) + " --display=none --screenshot " + programs::quote(png) +
                                " < /dev/null > /dev/full 2> " + programs::quote(err);
    EXPECT_EQ(shell(command), 1) << name;
    EXPECT_EQ(programs::read_file(err),
              name + ": cannot write the console output to standard output: No space left on device\n");
    EXPECT_EQ(programs::read_file(png).substr(1, 3), "PNG") << name;
  }
}

TEST(FailedOutput, AFullDeviceIsOneLineNamingTheFileAndTheReason) {
  for (const char* option : {"--screenshot", "--dump-video"}) {
    programs::Workdir w;
    const fs::path err = w.path() / "err";
    const std::string command = programs::quote(MANDELBROT_EXPLORER) + " --display=none " + option +
                                " /dev/full < /dev/null > /dev/null 2> " + programs::quote(err);
    EXPECT_EQ(shell(command), 1) << option;
    EXPECT_EQ(programs::read_file(err), "mandelbrot-explorer: cannot write /dev/full: No space left on device\n")
        << option;
  }
}

TEST(FailedOutput, BothCapturesNamingOneFileIsABadOption) {
  programs::Workdir w;
  const std::string file = (w.path() / "x").string();
  // Dangling links to it, which a capture makes it through.
  fs::create_symlink("x", w.path() / "link");
  fs::create_symlink("link", w.path() / "link-to-link");
  for (const std::string& other : {file, (w.path() / "." / "x").string(), (w.path() / "sub" / ".." / "x").string(),
                                   (w.path() / "link").string(), (w.path() / "link-to-link").string()}) {
    fs::create_directory(w.path() / "sub");
    const auto r = programs::run(MANDELBROT_DIRECT, {"--screenshot", file, "--dump-video", other}, "", false);
    EXPECT_EQ(r.status, 2) << other;
    EXPECT_EQ(lines(r.err), 2) << r.err;  // what is wrong, and the pointer to --help
    EXPECT_NE(r.err.find("same file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("mandelbrot-direct: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(file)) << "a capture was written";
  }
}

// libpng is opened only when a PNG is written: one that cannot be loaded is
// one line naming it, the old picture kept and the dump still written; a run
// that writes no PNG never notices.
TEST(FailedOutput, ALibpngThatCannotBeLoadedIsOneLineAndOnlyForAPicture) {
  programs::Workdir w;
  const fs::path libs = w.path() / "libs", png = w.path() / "x.png", dump = w.path() / "x.bin",
                 err = w.path() / "err";
  fs::create_directory(libs);
  std::ofstream(libs / Z100_PNG_SONAME) << "not a library";
  std::ofstream(png) << "the good picture";
  const std::string run = "LD_LIBRARY_PATH=" + programs::quote(libs) + " " + programs::quote(MANDELBROT_EXPLORER) +
                          " --display=none";
  EXPECT_EQ(shell(run + " --screenshot " + programs::quote(png) + " --dump-video " + programs::quote(dump) +
                  " < /dev/null > /dev/null 2> " + programs::quote(err)),
            1);
  const std::string said = programs::read_file(err);
  EXPECT_EQ(said.rfind("mandelbrot-explorer: cannot write " + png.string() + ": libpng (" Z100_PNG_SONAME
                       ") cannot be loaded: ",
                       0),
            0u)
      << said;
  EXPECT_EQ(lines(said), 1) << said;
  EXPECT_TRUE(programs::read_file(png) == "the good picture") << "the old picture was lost";
  EXPECT_EQ(programs::read_file(dump).size(), 3u * 65536);
  EXPECT_EQ(shell(run + " < /dev/null > /dev/null 2> " + programs::quote(err)), 0);
  EXPECT_EQ(programs::read_file(err), "");
}

}  // namespace
#endif
