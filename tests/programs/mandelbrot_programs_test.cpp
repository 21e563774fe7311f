// SPDX-License-Identifier: MIT
// The two Mandelbrot programs, mandelbrot-direct and mandelbrot-explorer, run
// headless: what both do, as one table over the two; then what each does alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mandelbrot/escape.h"
#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"
#include "tests/support/console_texts.h"

#if defined(MANDELBROT_DIRECT) && defined(MANDELBROT_EXPLORER)
namespace {

using namespace testing_support;

constexpr std::size_t kPlane = 65536;

// The direct build's planes: the first `points` points of the 639 x 199 scan
// painted, white for an even count, black otherwise, on a cleared screen, in
// the console's layout (scan line l at (l / 9) x 800h + (l mod 9) x 80h). All
// three planes are alike, since only colours 0 and 7 are painted.
std::vector<uint8_t> direct_picture(long points, double acorner, double bcorner, double side) {
  const auto offset_of = [](int line, int column) {
    return std::size_t(line / 9) * 0x800 + std::size_t(line % 9) * 0x80 + std::size_t(column / 8);
  };
  std::vector<uint8_t> plane(kPlane, 0);
  const double a_step = side / 640.0, b_step = side / 225.0;
  long n = 0;
  for (int j = 1; j <= 199 && n < points; ++j) {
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

// The library's dump: the first `points` points of the 639 x 239 scan
// painted in their colour bands on a screen cleared to colour 0. The screen is
// 640 x 240 with row 0 at the bottom: pixel (x, y) at byte (239 - y) x 128 +
// x / 8 of each plane, bit 80h >> (x mod 8). Colour bit 0 lies in the C000h
// plane, bit 1 in E000h, bit 2 in D000h; the dump holds C000h, D000h, E000h.
std::vector<uint8_t> explorer_picture(long points, double acorner, double bcorner, double side) {
  std::vector<uint8_t> dump(3 * kPlane, 0);
  uint8_t* const c000 = dump.data();
  uint8_t* const d000 = dump.data() + kPlane;
  uint8_t* const e000 = dump.data() + 2 * kPlane;
  const double a_step = side / 640.0, b_step = side / 240.0;
  long n = 0;
  for (int y = 1; y <= 239 && n < points; ++y) {
    for (int x = 1; x <= 639 && n < points; ++x, ++n) {
      const int count = mandelbrot::escape_count(mandelbrot::plane_coordinate(int16_t(x), a_step, acorner),
                                               mandelbrot::plane_coordinate(int16_t(y), b_step, bcorner));
      const int colour = mandelbrot::colour_band(int16_t(count));
      const std::size_t offset = std::size_t(239 - y) * 128 + std::size_t(x / 8);
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (colour & 1) c000[offset] |= bit;
      if (colour & 2) e000[offset] |= bit;
      if (colour & 4) d000[offset] |= bit;
    }
  }
  return dump;
}

// Where the two programs differ in what the shared cases check.
struct Program {
  const char* name;
  const char* path;
  std::vector<uint8_t> (*picture)(long points, double acorner, double bcorner, double side);
  long whole;                          // the points of the whole picture
  unsigned screenshot_height, lines_per_row;
  std::string before_banner;           // written before the banner
  std::string after_dialogue;          // after the last answer, to the end of a whole run
  int stopped_status;                  // the status when the stop key ends the run
  std::string stopped_tail;            // how the output ends then
  const char* whole_run_text;          // written only by a run the stop key did not end (or null)

  std::vector<uint8_t> default_picture(long points) const { return picture(points, -2.0, -1.25, 2.9); }
};

const Program kDirect{
    "direct", MANDELBROT_DIRECT, direct_picture, 639L * 199,
    // 25 character rows of 9 lines: 640 x 225.
    225, 9,
    // A clear and line 25 first.
    "\x1b" "E" "\x1bx1", "depress any key to continue" "\x1b" "E" "\x1bY8 \r\n",
    // The screen is cleared, then nothing more: no end text.
    0, "depress any key to continue" "\x1b" "E", "\x1bY8"};

const Program kExplorer{
    "explorer", MANDELBROT_EXPLORER, explorer_picture, 639L * 239,
    // The library's 15 rows of 16 lines: 640 x 240, the dump's picture.
    240, 16,
    // No clear or line 25 at the start: the banner follows whatever was there.
    "", kKeyWait + kGraphicsStart + kClose,
    // Graphics started (and cleared the screen), then ended.
    1, kKeyWait + kGraphicsStart + kClose, nullptr};

// A case's name in gtest's messages.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class MandelbrotProgram : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(Both, MandelbrotProgram, testing::Values(kDirect, kExplorer),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST_P(MandelbrotProgram, HeadlessDefaultsDrawThePictureAndEndAsTheProgramEnds) {
  const Program& p = GetParam();
  const auto r = programs::run(p.path, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, p.before_banner + kExplorerBanner + kDefaultDialogue + p.after_dialogue);
  ASSERT_EQ(r.dump.size(), 3 * kPlane);
  EXPECT_TRUE(r.dump == p.default_picture(p.whole)) << "the planes differ from the defined picture";
}

TEST_P(MandelbrotProgram, TheScreenshotIsTheScreenTheProgramShows) {
  const Program& p = GetParam();
  programs::Workdir w;
  const std::string png = (w.path() / "picture.png").string();
  const auto r = programs::run(p.path, {"--screenshot", png});
  EXPECT_EQ(r.status, 0) << r.err;
  programs::expect_png_shows_dump(png, r.dump, p.screenshot_height, p.lines_per_row);
}

TEST_P(MandelbrotProgram, RedirectedAnswersAreUsed) {
  const Program& p = GetParam();
  const auto r = programs::run(p.path, {}, "x-1.5\n-1\r\n3\nq");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(explorer_dialogue("           -1.500000", "           -1.000000", "            3.000000")),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.dump == p.picture(p.whole, -1.5, -1.0, 3.0));
}

TEST_P(MandelbrotProgram, StopKeyAtTheLastKeyWaitEndsBeforeAnyPoint) {
  const Program& p = GetParam();
  for (const char* stop : {"Z", "z"}) {
    const auto r = programs::run(p.path, {"--keys", std::string("x\\r\\r\\r") + stop});
    EXPECT_EQ(r.status, p.stopped_status) << stop;
    EXPECT_TRUE(r.out.ends_with(p.stopped_tail)) << r.out;
    EXPECT_TRUE(r.dump == std::vector<uint8_t>(3 * kPlane, 0)) << "something was painted";
  }
}

// Around the ends of the first rows of both pictures' scans (639 points a row).
TEST_P(MandelbrotProgram, StopKeyMidPictureAfterExactlyNPoints) {
  const Program& p = GetParam();
  for (const long n : {1L, 639L, 640L, 700L, 5000L}) {
    const auto r = programs::run(p.path, {"--keys", "x\\r\\r\\ra\\p{" + std::to_string(n) + "}z"});
    EXPECT_EQ(r.status, p.stopped_status) << n;
    EXPECT_TRUE(r.out.ends_with(p.stopped_tail)) << n;
    if (p.whole_run_text) {
      EXPECT_EQ(r.out.find(p.whole_run_text), std::string::npos) << n << ": no end text after the stop key";
    }
    EXPECT_TRUE(r.dump == p.default_picture(n)) << n << " points";
  }
}

TEST_P(MandelbrotProgram, OtherKeysDuringThePictureChangeNothing) {
  const Program& p = GetParam();
  // A Z at the banner stops nothing; a, b and q during the picture are taken
  // by the poll and the picture goes on to its end.
  const auto r = programs::run(p.path, {"--keys", "Z\\r\\r\\ra\\p{10}b\\p{10}q"});
  EXPECT_EQ(r.status, 0);
  // Typed answers are echoed, Enter as a line break.
  EXPECT_EQ(r.out, p.before_banner + kExplorerBanner + "Enter ACORNER\r\nACORNER is            -2.000000\r\n" +
                       "\r\nEnter BCORNER\r\nBCORNER is            -1.250000\r\n" +
                       "\r\nEnter SIDE\r\nSIDE is             2.900000\r\n" + p.after_dialogue);
  EXPECT_TRUE(r.dump == p.default_picture(p.whole));
}

// One line saying what is wrong, then GNU's pointer to --help.
TEST(DirectProgram, BadOptionsAreRefusedWithOneLineAndAPointerToHelp) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--display=paper"}, {"--clock", "25:00:00.00"},
        {"--keys", "\\q"}, {"extra"}, {"--disp"}, {"--d=none"}}) {
    const auto r = programs::run(MANDELBROT_DIRECT, args, "", false);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_EQ(r.err.rfind("mandelbrot-direct: ", 0), 0u) << r.err;
    const std::string pointer = "\nTry 'mandelbrot-direct --help' for more information.\n";
    EXPECT_TRUE(r.err.size() > pointer.size() && r.err.ends_with(pointer)) << r.err;
  }
  const auto r = programs::run(MANDELBROT_DIRECT, {"--x"}, "", false);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "mandelbrot-direct: unrecognized option '--x'");
}

TEST(DirectProgram, OutputThatCannotBeWrittenIsNoSuccess) {
  programs::Workdir w;
  const std::string err = (w.path() / "err").string();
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
  for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LT(end - at, 80u) << help.out.substr(at, end - at);
  const auto version = programs::run(MANDELBROT_DIRECT, {"--version"}, "", false);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mandelbrot-direct", 0), 0u);
}

// Standard input a pipe the test writes to as the program runs.
TEST(ExplorerProgram, AfterTheCompletePictureOneKeyIsNotEnough) {
  programs::Workdir w;
  const auto out = w.path() / "out", video = w.path() / "video";
  const std::string cmd = programs::quote(MANDELBROT_EXPLORER) + " --display=none --keys 'x\\r\\r\\ra' --dump-video " +
                          programs::quote(video.string()) + " > " + programs::quote(out.string()) + " 2>&1";
  FILE* in = popen(cmd.c_str(), "w");
  ASSERT_NE(in, nullptr);
  // The dump is written as the program starts waiting after the picture.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while (std::filesystem::file_size(video, ec) != 3 * kPlane && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(std::filesystem::file_size(video, ec), 3 * kPlane) << "the picture did not finish";
  const std::vector<uint8_t> picture = kExplorer.default_picture(kExplorer.whole);
  EXPECT_TRUE(programs::read_file(video) == std::string(picture.begin(), picture.end()));
  std::fputc('k', in);
  std::fflush(in);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string after_one = programs::read_file(out);
  EXPECT_TRUE(after_one.ends_with(kKeyWait + kGraphicsStart)) << "still in graphics after one key";
  std::fputc('q', in);
  std::fflush(in);
  const int raw = pclose(in);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_TRUE(programs::read_file(out).ends_with(kKeyWait + kGraphicsStart + kClose));
}

// Standard input and output pipes: whatever the program wrote must reach the
// reader before the program waits for the reader's next answer, at every step
// of the dialogue.
TEST(ExplorerProgram, EachPromptIsReadableBeforeTheProgramWaitsForItsAnswer) {
  programs::Workdir w;
  const auto out = w.path() / "out";
  const std::string cmd = programs::quote(MANDELBROT_EXPLORER) + " --display=none | cat > " +
                          programs::quote(out.string());
  FILE* in = popen(cmd.c_str(), "w");
  ASSERT_NE(in, nullptr);
  const auto shows = [&](const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      if (programs::read_file(out) == text) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  const std::string banner = kExplorerBanner;
  // The banner waits for a key; then each answer is asked for in turn.
  EXPECT_TRUE(shows(banner)) << programs::read_file(out);
  const char* answers[] = {"x", "\n", "\n"};
  const char* prompts[] = {"Enter ACORNER", "ACORNER is            -2.000000\r\n\r\nEnter BCORNER",
                           "BCORNER is            -1.250000\r\n\r\nEnter SIDE"};
  std::string seen = banner;
  for (int step = 0; step < 3; ++step) {
    std::fputs(answers[step], in);
    std::fflush(in);
    seen += prompts[step];
    EXPECT_TRUE(shows(seen)) << "step " << step << ": " << programs::read_file(out);
  }
  std::fputs("\nz", in);  // the last answer, then the stop key at the last key wait
  const int raw = pclose(in);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_TRUE(programs::read_file(out).ends_with(kKeyWait + kGraphicsStart + kClose));
}

}  // namespace
#endif
