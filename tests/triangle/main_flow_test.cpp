// SPDX-License-Identifier: MIT
// The whole chaos game on an emulated machine with a frozen clock: console
// bytes, the picture at the capture moment, the stop key and the exit status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/run_state.h"
#include "platform/machine.h"
#include "platform/z100/video.h"
#include "tests/triangle/oracle.h"
#include "triangle/main_flow.h"
#include "tests/support/console_texts.h"

namespace {

using namespace testing_support;

// Keeps the console bytes, and at the capture moment (the first key wait or
// console clear after drawing) the console bytes so far and the planes.
class Recorder : public platform::Screen {
 public:
  void console_output(std::string_view bytes) override { text.append(bytes); }
  void capture(const platform::Machine& m) override {
    ++captures;
    text_at_capture = text;
    planes.clear();
    for (auto p : {platform::kBlue, platform::kRed, platform::kGreen})
      planes.insert(planes.end(), m.video.plane(p).begin(), m.video.plane(p).end());
  }
  std::string text, text_at_capture;
  std::vector<uint8_t> planes;
  int captures = 0;
};

// The keyboard behind the key script: when the program has to wait for a key
// (the script is used up), it notes what the screen and console hold then,
// and gives one key; after that, input has ended.
class WaitingHost : public platform::KeySource {
 public:
  explicit WaitingHost(const Recorder& screen) : screen_(screen) {}
  platform::HostAnswer poll(std::vector<platform::Key>&) override { return platform::input_goes_on(!given_); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    if (given_) return platform::input_goes_on(false);
    given_ = true;
    text_at_wait = screen_.text;
    const platform::Video& v = platform::machine().video;
    for (auto p : {platform::kBlue, platform::kRed, platform::kGreen})
      planes_at_wait.insert(planes_at_wait.end(), v.plane(p).begin(), v.plane(p).end());
    out.push_back({'q', true});
    return platform::input_goes_on(true);
  }
  std::string text_at_wait;
  std::vector<uint8_t> planes_at_wait;

 private:
  const Recorder& screen_;
  bool given_ = false;
};

struct Result {
  int status = -1;
  Recorder screen;
  WaitingHost host{screen};
};

// A run with these scripted keys, then the waiting host. The result is kept
// on the heap: the host refers to the recorder beside it.
std::unique_ptr<Result> play(const std::string& keys, platform::DosTime clock = {12, 0, 0, 0}) {
  platform::make_run_state_fresh();
  std::vector<platform::ScriptItem> script;
  std::string error;
  EXPECT_TRUE(platform::parse_key_script(keys, script, error)) << error;
  auto r = std::make_unique<Result>();
  platform::Machine m({script, clock}, &r->host, &r->screen);
  r->status = m.run(triangle::main_flow);
  return r;
}

TEST(TriangleFlow, ACompleteRunDrawsThePictureRingsAndWaits) {
  const auto r = play("x");
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->screen.text, kTriangleBanner + kGraphicsStart + "\a" + kClose);
  // The final key wait: the bell has rung, the picture is up, the console not back yet.
  EXPECT_EQ(r->host.text_at_wait, kTriangleBanner + kGraphicsStart + "\a");
  // The frozen clock makes the seed 0.
  EXPECT_TRUE(r->host.planes_at_wait == chaos_oracle::dump(0, triangle::kSteps)) << "not the picture of seed 0";
  // The capture is taken at that wait.
  EXPECT_EQ(r->screen.captures, 1);
  EXPECT_EQ(r->screen.text_at_capture, r->host.text_at_wait);
  EXPECT_TRUE(r->screen.planes == r->host.planes_at_wait);
}

TEST(TriangleFlow, ThePictureStaysInsideTheTriangle) {
  const auto r = play("x");
  const std::vector<uint8_t>& planes = r->host.planes_at_wait;
  ASSERT_EQ(planes.size(), 3 * chaos_oracle::kPlane);
  long lit = 0;
  for (int row = 0; row < 480; ++row)
    for (int col = 0; col < 640; ++col) {
      const std::size_t offset = std::size_t(479 - row) * 128 + std::size_t(col / 8);
      const uint8_t mask = uint8_t(0x80 >> (col % 8));
      const bool b = planes[offset] & mask, red = planes[65536 + offset] & mask,
                 g = planes[131072 + offset] & mask;
      ASSERT_TRUE(b == red && red == g) << "colour 7 or 0 only, at " << col << ", " << row;
      if (!b) continue;
      ++lit;
      ASSERT_GE(col, 90);
      ASSERT_LE(col, 290);
      ASSERT_GE(row, 50);
      ASSERT_LE(row, 250);
      // Below the diagonal from (94, 54) to (290, 250): the triangle's half of the square.
      ASSERT_GE(row - 50, col - 90 - 4) << col << ", " << row;
    }
  // 49,990 pixels written, most of them more than once.
  EXPECT_EQ(lit, long(chaos_oracle::distinct(0, triangle::kSteps)));
  EXPECT_LT(lit, 49990);
  // The lower left corner, the fixed point (2, 2) of map 0, is reached.
  EXPECT_TRUE(planes[std::size_t(479 - 54) * 128 + 94 / 8] & (0x80 >> (94 % 8)));
}

TEST(TriangleFlow, TheLoopMakesExactly50000Steps) {
  // One key poll per step: a z after 49,999 polls is seen by the last step;
  // after 50,000 it is left for the final key wait, where it stops nothing.
  const auto last = play("x\\p{49999}z");
  EXPECT_EQ(last->status, triangle::kStopStatus);
  const auto after = play("x\\p{50000}z");
  EXPECT_EQ(after->status, 0);
  EXPECT_EQ(after->screen.text, kTriangleBanner + kGraphicsStart + "\a" + kClose);
  EXPECT_TRUE(after->host.text_at_wait.empty()) << "the z was the final key";
  EXPECT_TRUE(after->screen.planes == chaos_oracle::dump(0, triangle::kSteps));
}

TEST(TriangleFlow, TheStopKeyEndsGraphicsAtOnceWithStatus1) {
  // z after n completed steps: the first ten draw nothing.
  for (const long n : {0L, 3L, 10L, 11L, 12L, 777L, 49999L}) {
    const std::string keys = n == 0 ? "xz" : "x\\p{" + std::to_string(n) + "}z";
    const auto r = play(keys);
    EXPECT_EQ(r->status, triangle::kStopStatus) << n;
    EXPECT_EQ(r->screen.text, kTriangleBanner + kGraphicsStart + kClose) << "no bell after a stop, " << n;
    EXPECT_TRUE(r->host.text_at_wait.empty()) << "no key wait after a stop, " << n;
    // Captured as the stop key is read, before the close sequence wipes the screen.
    EXPECT_TRUE(r->screen.planes == chaos_oracle::dump(0, n)) << n << " steps";
  }
  const auto upper = play("x\\p{500}Z");
  EXPECT_EQ(upper->status, triangle::kStopStatus);
  EXPECT_TRUE(upper->screen.planes == chaos_oracle::dump(0, 500));
}

TEST(TriangleFlow, OtherKeysAreTakenAndChangeNothing) {
  // Z at the banner's key wait is just a key; a, b and the extended key whose
  // second byte is 7Ah (key word 017Ah, not z) are read during the picture.
  for (const char* keys : {"Z", "x\\p{5}a\\p{100}b", "x\\p{20}\\x00z"}) {
    const auto r = play(keys);
    EXPECT_EQ(r->status, 0) << keys;
    EXPECT_EQ(r->screen.text, kTriangleBanner + kGraphicsStart + "\a" + kClose) << keys;
    EXPECT_TRUE(r->host.planes_at_wait == chaos_oracle::dump(0, triangle::kSteps)) << keys;
  }
}

TEST(TriangleFlow, AFrozenClockGivesSeed0AtAnyTime) {
  const auto r = play("x", {23, 59, 59, 99});
  EXPECT_EQ(r->status, 0);
  EXPECT_TRUE(r->host.planes_at_wait == chaos_oracle::dump(0, triangle::kSteps));
}

}  // namespace
