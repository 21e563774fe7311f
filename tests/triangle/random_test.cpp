// SPDX-License-Identifier: MIT
// The random source, the map choice and the elapsed-time seed.
#include <gtest/gtest.h>

#include <vector>

#include "triangle/main_flow.h"
#include "triangle/random.h"

namespace {

using platform::DosTime;

// Steps the state by hand, without the shared generator. The draws match those of seed 1 below:
// 1068201269 + 453816693 = 1522017962, and dividing by 65536 gives 23224.
TEST(RandomSource, FirstDrawsFromTheUnseededState) {
  uint32_t s = triangle::kUnseededState;
  std::vector<int> drawn;
  for (int i = 0; i < 4; ++i) {
    s = triangle::next_state(s);
    drawn.push_back(triangle::drawn_value(s));
  }
  EXPECT_EQ(drawn, (std::vector<int>{23224, 13926, 32460, 16872}));
}

TEST(RandomSource, SeedsAreZeroExtendedAndBit31IsCleared) {
  struct Case {
    uint16_t seed;
    std::vector<int> draws;
  } cases[] = {
      {0, {6924, 21998, 10399, 5480}},  // state 0 works like any other
      {1, {23224, 13926, 32460, 16872}},
      {2, {6755}},                      // the product sets bit 31: 39523 without the clearing
      {1000, {20686}},                  // likewise (53454)
      {0xFFF0, {5514, 19312, 29265}},   // a sign-extended seed would give 8277 first
  };
  for (const auto& c : cases) {
    // Seeding replaces the generator's shared state, so no case depends on how many numbers the
    // one before it drew.
    triangle::seed_random(c.seed);
    for (std::size_t i = 0; i < c.draws.size(); ++i)
      EXPECT_EQ(triangle::next_random(), c.draws[i]) << "seed " << c.seed << ", draw " << i + 1;
  }
  // The state itself stays in 0..2^31 - 1.
  for (const uint32_t s : {0u, 2u, 100u, 0x7FFFFFFFu, 0x12345678u})
    EXPECT_LT(triangle::next_state(s), 0x80000000u) << s;
}

TEST(ChooseMap, DrawsOf30000AndMoreAreDrawnAgain) {
  // From state 1 the draws are 23224, 13926, 32460, 16872, 13823, 21253, 23181:
  // 32460 gives no map.
  triangle::seed_random(1);
  // The map is the draw divided by 10000, rounded down: 23224 gives 2 and 13926 gives 1, while
  // 32460 would give 3 and is replaced by the next draw, 16872, which gives 1.
  std::vector<int> maps;
  for (int i = 0; i < 5; ++i) maps.push_back(triangle::choose_map());
  EXPECT_EQ(maps, (std::vector<int>{2, 1, 1, 1, 2}));
  EXPECT_EQ(triangle::next_random(), 23181) << "six draws for five maps";
}

// Draws run from 0 to 32767. Refusing those from 30000 up leaves 10000 values for each map, so the
// shares are even. The seed is fixed, so the counts are the same on every run.
TEST(ChooseMap, EachMapAboutAThirdOfTheTime) {
  triangle::seed_random(0);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 300000; ++i) {
    const int16_t k = triangle::choose_map();
    // The range is asserted before k is used as an index into counts.
    ASSERT_GE(k, 0);
    ASSERT_LE(k, 2);
    ++counts[k];
  }
  for (const int c : counts) EXPECT_NEAR(c, 100000, 1500);
}

TEST(ElapsedClock, HundredthsSinceMidnight) {
  EXPECT_EQ(triangle::hundredths_since_midnight({0, 0, 0, 0}), 0u);
  // 1 * 360000 + 2 * 6000 + 3 * 100 + 4 = 372304.
  EXPECT_EQ(triangle::hundredths_since_midnight({1, 2, 3, 4}), 372304u);
  EXPECT_EQ(triangle::hundredths_since_midnight({12, 0, 0, 0}), 4320000u);
  EXPECT_EQ(triangle::hundredths_since_midnight({23, 59, 59, 99}), 8639999u);
}

// Past midnight, a day's 8640000 hundredths are added: 8640001 - 8639999 = 2 hundredths, or 20000
// microseconds. The step from day 31 to day 1 must give the same, so a changed day counts as one
// day whatever the difference between the numbers.
TEST(ElapsedClock, ElapsedMicrosecondsAndTheSeed) {
  struct Case {
    DosTime start;
    uint8_t start_day;
    DosTime now;
    uint8_t day;
    uint32_t elapsed;
    uint16_t seed;
  } cases[] = {
      {{12, 0, 0, 0}, 1, {12, 0, 0, 0}, 1, 0, 0},            // within the same hundredth
      {{12, 0, 0, 0}, 1, {12, 0, 0, 1}, 1, 10000, 10000},
      {{12, 0, 0, 0}, 1, {12, 0, 0, 7}, 1, 70000, 4464},     // the low 16 bits
      {{12, 0, 0, 0}, 1, {12, 0, 1, 50}, 1, 1500000, 58208},
      {{23, 59, 59, 99}, 5, {0, 0, 0, 1}, 6, 20000, 20000},  // past midnight: one day added
      {{23, 59, 59, 99}, 31, {0, 0, 0, 1}, 1, 20000, 20000}, // and past the month's end
      {{0, 0, 0, 0}, 1, {12, 0, 0, 0}, 1, 250327040, 45056}, // 43,200,000,000 modulo 2^32
  };
  for (const auto& c : cases) {
    const triangle::ClockStart start = triangle::clock_start(c.start, c.start_day);
    const uint32_t elapsed = triangle::elapsed_microseconds(start, c.now, c.day);
    EXPECT_EQ(elapsed, c.elapsed) << c.elapsed;
    EXPECT_EQ(triangle::seed_of(elapsed), c.seed) << c.elapsed;
  }
}

// The clock moves in hundredths, and 10000 microseconds is 16 * 625. Wrapping at 2^32 and keeping
// the low 16 bits both preserve multiples of 16, so at most 4096 different seeds can occur.
TEST(ElapsedClock, EverySeedIsAMultipleOf16) {
  const triangle::ClockStart start = triangle::clock_start({10, 0, 0, 0}, 3);
  for (uint8_t s = 0; s < 60; ++s)
    for (uint8_t h = 0; h < 100; ++h) {
      const uint16_t seed = triangle::seed_of(triangle::elapsed_microseconds(start, {10, 1, s, h}, 3));
      ASSERT_EQ(seed % 16, 0) << int(s) << "." << int(h);
    }
}

}  // namespace
