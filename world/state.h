// SPDX-License-Identifier: MIT
// The layer's one state, private to the layer: its operations and its tests
// reach it; programs see only world/world.h and their start/end header.
#pragma once
#include <cstdint>

#include "platform/real.h"
#include "platform/run_state.h"

namespace world {

using platform::real;

// A rectangle as the layer keeps one: its bounds on each axis, and the
// extents x2 - x1 and y2 - y1.
struct Bounds {
  real x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  real dx = 0.0, dy = 0.0;
};

// Everything zero at program start: both scales and origins 0.0, so every
// finite world point maps to (0, 0) until graphics start.
struct State {
  Bounds dev;  // device space
  Bounds vp;   // viewport, device-space units
  Bounds win;  // world window
  real scale_x = 0.0, scale_y = 0.0;        // device pixels per world unit
  real origin_col = 0.0, origin_row = 0.0;  // device position of the viewport's first bound, + 0.5
  int16_t max_col = 0, max_row = 0;         // from the library at graphics start
  real pos_x = 0.0, pos_y = 0.0;            // current world position
  uint16_t relative_mode = 0;               // nonzero: move positions are offsets
  uint16_t clip_mode = 0;                   // nonzero: moves outside the window stop here
  // The library stores every entry's status here once graphics start has
  // registered it; the layer never reads it.
  uint16_t wc_status = 0;
};

extern platform::RunState<State> layer;

// Steps 2 to 11 of graphics start, after the build's initialisation entry.
void start_after_init();

}  // namespace world
