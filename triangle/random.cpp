// SPDX-License-Identifier: MIT
#include "triangle/random.h"

namespace triangle {

namespace {
// Seeding replaces this single state and each draw advances it, so equal seeds repeat the same
// draws.
uint32_t state = kUnseededState;
}  // namespace

void seed_random(uint16_t seed) { state = seeded_state(seed); }

int16_t next_random() {
  // Steps before reading: from state 1 the first draw is 23224.
  state = next_state(state);
  return drawn_value(state);
}

}  // namespace triangle
