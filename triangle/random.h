// SPDX-License-Identifier: MIT
// The chaos game's random source and the elapsed-time clock that seeds it.
// The arithmetic is in pure functions; the one source the game draws from
// lives behind seed_random and next_random.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace triangle {

// Random source: a 32-bit state kept in 0..2^31 - 1.
inline constexpr uint32_t kUnseededState = 1;
inline constexpr uint32_t kMultiplier = 0x3FAB7535;  // 1,068,201,269
inline constexpr uint32_t kIncrement = 0x1B0CB175;   // 453,816,693

// One draw's new state: s * multiplier + increment modulo 2^32, bit 31 cleared.
constexpr uint32_t next_state(uint32_t s) { return (s * kMultiplier + kIncrement) & 0x7FFFFFFFu; }
// The value a state gives: its high 16 bits, 0..32767.
constexpr int16_t drawn_value(uint32_t s) { return int16_t(s >> 16); }
// Seeding: the 16-bit seed, zero-extended.
constexpr uint32_t seeded_state(uint16_t seed) { return seed; }

// The game's source: the state is 1 until it is seeded.
void seed_random(uint16_t seed);
int16_t next_random();

// Elapsed-time clock, in hundredths of a second since midnight.
inline constexpr uint32_t kHundredthsPerDay = 8'640'000;

constexpr uint32_t hundredths_since_midnight(platform::DosTime t) {
  return uint32_t(t.hour) * 360'000u + uint32_t(t.minute) * 6'000u + uint32_t(t.second) * 100u +
         uint32_t(t.hundredths);
}

// What the first reading keeps: its time and the day of the month.
struct ClockStart {
  uint32_t hundredths;
  uint8_t day;
};

constexpr ClockStart clock_start(platform::DosTime now, uint8_t day) {
  return {hundredths_since_midnight(now), day};
}

// A later reading: the microseconds since the start, modulo 2^32. A different
// day of the month means midnight has passed: one day is added.
constexpr uint32_t elapsed_microseconds(ClockStart start, platform::DosTime now, uint8_t day) {
  uint32_t t = hundredths_since_midnight(now);
  if (day != start.day) t += kHundredthsPerDay;
  return (t - start.hundredths) * 10'000u;
}

// The seed: the low 16 bits of a reading (so always a multiple of 16).
constexpr uint16_t seed_of(uint32_t reading) { return uint16_t(reading); }

}  // namespace triangle
