// SPDX-License-Identifier: MIT
// --record: each program's drawing as an animated GIF, decoded here frame by
// frame and checked against the program's own --screenshot, and the file's
// safety when it cannot be written or the run is ended by a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/programs/gif_play.h"
#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"

namespace {

constexpr unsigned kWidth = 640, kHeight = 480;

using programs::Played;
using programs::play_gif;

// The screenshot as the 4:3 monitor shows it at 640 x 480: each pixel the
// screenshot's pixel under its centre (a 240-line picture's rows doubled).
std::vector<uint8_t> at_four_three(const programs::Rgb& png) {
  std::vector<uint8_t> out(std::size_t(kWidth) * kHeight * 3);
  for (unsigned y = 0; y < kHeight; ++y)
    for (unsigned x = 0; x < kWidth; ++x) {
      const unsigned sy = (2 * y + 1) * png.height / (2 * kHeight), sx = (2 * x + 1) * png.width / (2 * kWidth);
      std::memcpy(&out[(std::size_t(y) * kWidth + x) * 3], &png.pixels[(std::size_t(sy) * png.width + sx) * 3], 3);
    }
  return out;
}

struct Program {
  const char* name;
  const char* path;
  bool only_adds;  // an explorer: once a pixel is drawn it keeps its colour
};

const Program kPrograms[] = {
#ifdef MANDELBROT_EXPLORER
    {"mandelbrot-explorer", MANDELBROT_EXPLORER, true},
#endif
#ifdef MANDELBROT_DIRECT
    {"mandelbrot-direct", MANDELBROT_DIRECT, true},
#endif
#ifdef SIERPINSKI_TRIANGLE
    {"sierpinski-triangle", SIERPINSKI_TRIANGLE, false},
#endif
};

TEST(Record, EachProgramRecordsItsDrawingEndingOnTheScreenshot) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    programs::Workdir w;
    const std::string gif = (w.path() / "drawing.gif").string(), png = (w.path() / "end.png").string();
    const programs::Run r = programs::run(p.path, {"--record", gif, "--screenshot", png}, "", false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Played played;
    ASSERT_TRUE(play_gif(gif, played));
    EXPECT_EQ(played.width, kWidth);
    EXPECT_EQ(played.height, kHeight);
    EXPECT_GE(played.frames.size(), 20u);
    EXPECT_TRUE(played.first_whole);
    EXPECT_TRUE(played.kept_between);
    EXPECT_TRUE(played.within_screen);
    int play = 0;
    for (const int d : played.delays) play += d;
    EXPECT_GE(play, 300);
    EXPECT_LE(play, 3000);
    // At most 25 frames a second, the last held 2 s.
    for (std::size_t i = 0; i + 1 < played.delays.size(); ++i) EXPECT_GE(played.delays[i], 4) << "frame " << i;
    EXPECT_EQ(played.delays.back(), 200);
    programs::Rgb shot;
    ASSERT_TRUE(programs::read_png(png, shot));
    EXPECT_TRUE(played.frames.back() == at_four_three(shot)) << "the last frame is not the screenshot";
    // Frames differ as the picture builds up: the middle one is neither end.
    const auto& middle = played.frames[played.frames.size() / 2];
    EXPECT_NE(middle, played.frames.front());
    EXPECT_NE(middle, played.frames.back());
    if (p.only_adds) {
      const auto& first = played.frames.front();
      const auto& last = played.frames.back();
      std::size_t taken_back = 0;
      for (const auto& f : played.frames)
        for (std::size_t i = 0; i < f.size(); i += 3)
          if (std::memcmp(&f[i], &first[i], 3) != 0 && std::memcmp(&f[i], &last[i], 3) != 0) ++taken_back;
      EXPECT_EQ(taken_back, 0u) << "pixels neither as at the start nor as at the end";
      // The command line that draws the picture again.
      EXPECT_EQ(played.comment.rfind(std::string(p.name) + " --keys=", 0), 0u) << played.comment;
    }
    if (std::string(p.name) == "mandelbrot-explorer") {
      EXPECT_LT(std::filesystem::file_size(gif), 1u << 20);
    }
  }
}

// The frames sample the program's work, not the time: a paced run records
// the same file as one at full speed; --record-seconds sets the play time.
TEST(Record, SamplesTheWorkWhateverThePaceForTheSecondsAsked) {
#ifdef MANDELBROT_EXPLORER
  programs::Workdir w;
  struct Case {
    std::vector<std::string> args;
    int play;  // hundredths of a second, the 2 s held included
  };
  const std::string fast = (w.path() / "fast.gif").string(), paced = (w.path() / "paced.gif").string();
  const std::string short_one = (w.path() / "short.gif").string();
  ASSERT_EQ(programs::run(MANDELBROT_EXPLORER, {"--record", fast}, "", false).status, 0);
  ASSERT_EQ(programs::run(MANDELBROT_EXPLORER, {"--record", paced, "--pace", "400000"}, "", false).status, 0);
  EXPECT_TRUE(programs::read_file(fast) == programs::read_file(paced)) << "a paced run recorded another drawing";
  for (const auto& [seconds, file] : {std::pair{"3", short_one}, std::pair{"8", fast}}) {
    if (file != fast) {
      ASSERT_EQ(programs::run(MANDELBROT_EXPLORER, {"--record", file, "--record-seconds", seconds}, "", false).status, 0);
    }
    Played played;
    ASSERT_TRUE(play_gif(file, played));
    int play = 0;
    for (const int d : played.delays) play += d;
    EXPECT_EQ(play, std::stoi(seconds) * 100 + 200) << seconds << " s";
    EXPECT_LE(played.frames.size(), std::size_t(std::stoi(seconds)) * 25 + 1) << seconds << " s";
  }
#else
  GTEST_SKIP() << "mandelbrot-explorer is not built";
#endif
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Record, AFileThatCannotBeWrittenIsOneLineStatusOneAndNothingLeft) {
#ifdef MANDELBROT_EXPLORER
  programs::Workdir w;
  const std::string gif = (w.path() / "no-such-folder" / "drawing.gif").string();
  const programs::Run r = programs::run(MANDELBROT_EXPLORER, {"--record", gif}, "", false);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mandelbrot-explorer: cannot write " + gif + ": No such file or directory\n");
  EXPECT_EQ(names_in(w.path()), std::vector<std::string>{});
#else
  GTEST_SKIP() << "mandelbrot-explorer is not built";
#endif
}

// giflib made unloadable (a damaged file found first under its soname):
// --record says so in one line with status 1 before anything is drawn, no
// console output begun and no file written.
TEST(Record, AGiflibThatCannotBeLoadedIsSaidBeforeAnythingIsDrawn) {
#ifdef MANDELBROT_EXPLORER
  programs::Workdir w;
  const std::filesystem::path lib = w.path() / "lib", damaged = lib / Z100_GIF_SONAME;
  std::filesystem::create_directory(lib);
  std::ofstream(damaged) << "not a library";
  const std::string gif = (w.path() / "drawing.gif").string();
  const char* const was = std::getenv("LD_LIBRARY_PATH");
  const std::string before = was ? was : "";
  ::setenv("LD_LIBRARY_PATH", lib.c_str(), 1);
  const programs::Run r = programs::run(MANDELBROT_EXPLORER, {"--record", gif}, "x\r\r\rx", false);
  if (was) ::setenv("LD_LIBRARY_PATH", before.c_str(), 1);
  else ::unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mandelbrot-explorer: cannot record " + gif + ": giflib (" Z100_GIF_SONAME ") cannot be loaded: " +
                       damaged.string() + ": file too short\n");
  EXPECT_EQ(r.out, "") << "the program ran";
  EXPECT_EQ(names_in(w.path()), std::vector<std::string>{"lib"});
#else
  GTEST_SKIP() << "mandelbrot-explorer is not built";
#endif
}

TEST(Record, SigtermWhileRecordingLeavesNoFile) {
#ifdef MANDELBROT_EXPLORER
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    programs::Workdir w;
    const std::string gif = (w.path() / "drawing.gif").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO), dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
      // Slow enough to be drawing still when the signal comes.
      execl(MANDELBROT_EXPLORER, "mandelbrot-explorer", "--display=none", "--pace", "20000", "--record", gif.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "ended otherwise: " << status;
    EXPECT_EQ(names_in(w.path()), std::vector<std::string>{});
  }
#else
  GTEST_SKIP() << "mandelbrot-explorer is not built";
#endif
}

}  // namespace
