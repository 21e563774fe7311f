// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mandelbrot/escape.h"
#include "tests/programs/png_pixels.h"
#include "tests/programs/run_program.h"
#include "tests/support/console_texts.h"

#ifdef MANDELBROT_EXPLORER
namespace {

using namespace testing_support;

constexpr std::size_t kPlane = 65536;


// The dump the picture makes: the first `points` points of the 639 x 239 scan
// painted in their colour bands on a screen cleared to colour 0. The screen is
// 640 x 240 with row 0 at the bottom: pixel (x, y) at byte (239 - y) x 128 +
// x / 8 of each plane, bit 80h >> (x mod 8). Colour bit 0 lies in the C000h
// plane, bit 1 in E000h, bit 2 in D000h; the dump holds C000h, D000h, E000h.
std::vector<uint8_t> expected_picture(long points, double acorner = -2.0, double bcorner = -1.25,
                                      double side = 2.9) {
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

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ExplorerProgram, HeadlessDefaultsDrawThePictureAndWaitForTwoKeys) {
  const auto r = programs::run(MANDELBROT_EXPLORER, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // No clear or line 25 at the start: the banner follows whatever was there.
  EXPECT_EQ(r.out, kExplorerBanner + kDefaultDialogue + kKeyWait + kGraphicsStart + kClose);
  ASSERT_EQ(r.dump.size(), 3 * kPlane);
  EXPECT_TRUE(r.dump == expected_picture(639L * 239)) << "the planes differ from the defined picture";
}

TEST(ExplorerProgram, TheScreenshotIsThe640By240Screen) {
  programs::Workdir w;
  const std::string png = (w.path() / "picture.png").string();
  const auto r = programs::run(MANDELBROT_EXPLORER, {"--screenshot", png});
  EXPECT_EQ(r.status, 0) << r.err;
  // The library's 15 rows of 16 lines: 640 x 240, the dump's picture.
  programs::expect_png_shows_dump(png, r.dump, 240);
}

TEST(ExplorerProgram, RedirectedAnswersAreUsed) {
  const auto r = programs::run(MANDELBROT_EXPLORER, {}, "x-1.5\n-1\r\n3\nq");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(explorer_dialogue("           -1.500000", "           -1.000000", "            3.000000")),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.dump == expected_picture(639L * 239, -1.5, -1.0, 3.0));
}

TEST(ExplorerProgram, StopKeyAtTheLastKeyWaitEndsGraphicsBeforeAnyPoint) {
  for (const char* stop : {"Z", "z"}) {
    const auto r = programs::run(MANDELBROT_EXPLORER, {"--keys", std::string("x\\r\\r\\r") + stop});
    EXPECT_EQ(r.status, 1) << stop;
    // Graphics started (and cleared the screen), then ended at once.
    EXPECT_TRUE(ends_with(r.out, kKeyWait + kGraphicsStart + kClose)) << r.out;
    EXPECT_TRUE(r.dump == std::vector<uint8_t>(3 * kPlane, 0)) << "something was painted";
  }
}

TEST(ExplorerProgram, StopKeyMidPictureAfterExactlyNPoints) {
  for (const long n : {1L, 639L, 640L, 5000L}) {
    const auto r = programs::run(MANDELBROT_EXPLORER, {"--keys", "x\\r\\r\\ra\\p{" + std::to_string(n) + "}z"});
    EXPECT_EQ(r.status, 1) << n;
    EXPECT_TRUE(ends_with(r.out, kKeyWait + kGraphicsStart + kClose)) << n;
    EXPECT_TRUE(r.dump == expected_picture(n)) << n << " points";
  }
}

TEST(ExplorerProgram, OtherKeysDuringThePictureChangeNothing) {
  // A Z at the banner stops nothing; a, b and q during the picture are taken
  // by the poll and the picture goes on to its end.
  const auto r = programs::run(MANDELBROT_EXPLORER, {"--keys", "Z\\r\\r\\ra\\p{10}b\\p{10}q"});
  EXPECT_EQ(r.status, 0);
  // Typed answers are echoed, Enter as a line break.
  EXPECT_EQ(r.out, kExplorerBanner + "Enter ACORNER\r\nACORNER is            -2.000000\r\n" +
                       "\r\nEnter BCORNER\r\nBCORNER is            -1.250000\r\n" +
                       "\r\nEnter SIDE\r\nSIDE is             2.900000\r\n" + kKeyWait + kGraphicsStart + kClose);
  EXPECT_TRUE(r.dump == expected_picture(639L * 239));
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
  const std::vector<uint8_t> picture = expected_picture(639L * 239);
  EXPECT_TRUE(programs::read_file(video) == std::string(picture.begin(), picture.end()));
  std::fputc('k', in);
  std::fflush(in);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string after_one = programs::read_file(out);
  EXPECT_TRUE(ends_with(after_one, kKeyWait + kGraphicsStart)) << "still in graphics after one key";
  std::fputc('q', in);
  std::fflush(in);
  const int raw = pclose(in);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_TRUE(ends_with(programs::read_file(out), kKeyWait + kGraphicsStart + kClose));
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
  EXPECT_TRUE(ends_with(programs::read_file(out), kKeyWait + kGraphicsStart + kClose));
}

}  // namespace
#endif
