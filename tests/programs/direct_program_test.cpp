// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mandelbrot/escape.h"
#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"
#include "tests/support/console_texts.h"

#ifdef MANDELBROT_DIRECT
namespace {

using namespace testing_support;

// Runs the program that MANDELBROT_DIRECT names and checks its exit status, its console text, its
// error text and, for drawing runs, its dump of three 65,536-byte planes. The expected planes are
// computed here by expected_picture, which repeats the scan with the mandelbrot functions and
// places each point through offset_of. A point limit lets the same function describe both a
// finished picture and one cut short by the stop key. Each test starts its own runs, so no order
// between tests matters; without MANDELBROT_DIRECT nothing here is compiled.
constexpr std::size_t kPlane = 65536;

// The console's layout: scan line l of the screen at (l / 9) x 800h + (l mod 9) x 80h.
std::size_t offset_of(int line, int column) {
  return std::size_t(line / 9) * 0x800 + std::size_t(line % 9) * 0x80 + std::size_t(column / 8);
}

// The planes the picture makes: the first `points` points of the scan painted,
// white for an even count, black otherwise, on a cleared screen. All three
// planes are alike, since only colours 0 and 7 are painted.
std::vector<uint8_t> expected_picture(long points, double acorner = -2.0, double bcorner = -1.25,
                                      double side = 2.9) {
  std::vector<uint8_t> plane(kPlane, 0);
  // The vertical step divides the side by all 225 screen lines, although only 199 rows are
  // scanned.
  const double a_step = side / 640.0, b_step = side / 225.0;
  long n = 0;
  for (int j = 1; j <= 199 && n < points; ++j) {
    // n rises once per point, and both loops test it, so the limit can fall inside a row: 700
    // points are row 1 whole (639) and 61 points of row 2.
    for (int i = 1; i <= 639 && n < points; ++i, ++n) {
      const int count = mandelbrot::escape_count(mandelbrot::plane_coordinate(int16_t(i), a_step, acorner),
                                               mandelbrot::plane_coordinate(int16_t(j), b_step, bcorner));
      if (count <= 100 && count % 2 == 0) plane[offset_of(j + 8, i)] |= uint8_t(0x80 >> (i % 8));
    }
  }
  std::vector<uint8_t> all;
  for (int p = 0; p < 3; ++p) all.insert(all.end(), plane.begin(), plane.end());
  return all;
}

TEST(DirectProgram, HeadlessDefaultsDrawThePictureAndLeaveTheCursorOnLine25) {
  const auto r = programs::run(MANDELBROT_DIRECT, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "\x1b" "E" "\x1bx1" + kExplorerBanner + kDefaultDialogue +
                       "depress any key to continue" "\x1b" "E" "\x1bY8 \r\n");
  ASSERT_EQ(r.dump.size(), 3 * kPlane);
  EXPECT_TRUE(r.dump == expected_picture(639L * 199)) << "the planes differ from the defined picture";
}

TEST(DirectProgram, TheScreenshotIsTheConsoleScreenWithLine25) {
  programs::Workdir w;
  const std::string png = (w.path() / "picture.png").string();
  const auto r = programs::run(MANDELBROT_DIRECT, {"--screenshot", png});
  EXPECT_EQ(r.status, 0) << r.err;
  // 25 character rows of 9 lines: 640 x 225.
  programs::expect_png_shows_dump(png, r.dump, 225, 9);
}

TEST(DirectProgram, RedirectedAnswersAreUsed) {
  // x answers the banner, the next three lines are the answers, one of them ended by CR LF, and q
  // answers the last key wait.
  const auto r = programs::run(MANDELBROT_DIRECT, {}, "x-1.5\n-1\r\n3\nq");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(explorer_dialogue("           -1.500000", "           -1.000000", "            3.000000")),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.dump == expected_picture(639L * 199, -1.5, -1.0, 3.0));
}

TEST(DirectProgram, StopKeyAtTheLastKeyWaitEndsBeforeAnyPoint) {
  for (const char* stop : {"Z", "z"}) {
    const auto r = programs::run(MANDELBROT_DIRECT, {"--keys", std::string("x\\r\\r\\r") + stop});
    EXPECT_EQ(r.status, 0);
    // The screen is cleared, then nothing more: no end text.
    const std::string tail = "depress any key to continue\x1b" "E";
    // Without this check a shorter output would make the subtraction below wrap round and substr
    // throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_TRUE(r.dump == std::vector<uint8_t>(3 * kPlane, 0)) << "something was painted";
  }
}

TEST(DirectProgram, StopKeyMidPictureAfterExactlyNPoints) {
  for (const long n : {1L, 700L, 5000L}) {
    // The a answers the last key wait; \p{n} then holds back the z until n points are done.
    const auto r = programs::run(MANDELBROT_DIRECT, {"--keys", "x\\r\\r\\ra\\p{" + std::to_string(n) + "}z"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\x1bY8"), std::string::npos) << "no end text after the stop key";
    EXPECT_TRUE(r.dump == expected_picture(n)) << n << " points";
  }
}

TEST(DirectProgram, OtherKeysDuringThePictureChangeNothing) {
  const auto r = programs::run(MANDELBROT_DIRECT, {"--keys", "Z\\r\\r\\ra\\p{10}b\\p{10}q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\x1bY8 \r\n"), std::string::npos);  // a Z at the banner stops nothing
  EXPECT_TRUE(r.dump == expected_picture(639L * 199));
}

// One line saying what is wrong, then GNU's pointer to --help.
TEST(DirectProgram, BadOptionsAreRefusedWithOneLineAndAPointerToHelp) {
  // The first element spells out its type so that the bare braced lists after it can be deduced as
  // the same vector.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--display=paper"}, {"--clock", "25:00:00.00"},
        {"--keys", "\\q"}, {"extra"}, {"--disp"}, {"--d=none"}}) {
    const auto r = programs::run(MANDELBROT_DIRECT, args, "", false);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_EQ(r.err.rfind("mandelbrot-direct: ", 0), 0u) << r.err;
    // The pointer text holds two newlines itself, its first ending the error line, so a total of
    // two proves that the error takes a single line.
    const std::string pointer = "\nTry 'mandelbrot-direct --help' for more information.\n";
    EXPECT_TRUE(r.err.size() > pointer.size() && r.err.ends_with(pointer)) << r.err;
  }
  const auto r = programs::run(MANDELBROT_DIRECT, {"--x"}, "", false);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "mandelbrot-direct: unrecognized option '--x'");
}

TEST(DirectProgram, OutputThatCannotBeWrittenIsNoSuccess) {
  programs::Workdir w;
  const std::string err = (w.path() / "err").string();
  // Writes to /dev/full fail with "no space left", so the console output fails while the errors
  // still reach a file.
  const std::string cmd = programs::quote(MANDELBROT_DIRECT) + " --display=none < /dev/null > /dev/full 2> " +
                          programs::quote(err);
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(programs::read_file(err).find("cannot write"), std::string::npos);
}

TEST(DirectProgram, HelpAndVersion) {
  const auto help = programs::run(MANDELBROT_DIRECT, {"--help"}, "", false);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--dump-video"), std::string::npos);
  // end - at is a line's length without its newline, so 79 characters is the longest allowed.
  for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LT(end - at, 80u) << help.out.substr(at, end - at);
  const auto version = programs::run(MANDELBROT_DIRECT, {"--version"}, "", false);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mandelbrot-direct", 0), 0u);
}

}  // namespace
#endif
