// SPDX-License-Identifier: MIT
#include "triangle/random.h"

#include "platform/run_state.h"

namespace triangle {

namespace {
// Keeps the one state that seed_random replaces and next_random advances, so equal seeds repeat
// the same draws.
struct Source {
  uint32_t state = kUnseededState;
};
platform::RunState<Source> source;
}  // namespace

void seed_random(uint16_t seed) { source.state = seeded_state(seed); }

int16_t next_random() {
  // Unseeded, the first call steps state 1 to 1,522,017,962 and returns its high half, 23,224.
  source.state = next_state(source.state);
  return drawn_value(source.state);
}

}  // namespace triangle
