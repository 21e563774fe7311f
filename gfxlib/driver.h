// SPDX-License-Identifier: MIT
// The driver table: what every display device supplies to the library, and the
// device table that names the driver behind each device code. Private to the
// library.
#pragma once
#include <cstdint>

namespace gfx {

// An operation on the current point and the library state.
using Op = void (*)();
// set_color and set_background: a colour number, passed on unchanged by the
// entries; range checks and encoding are the driver's.
using ColourOp = void (*)(uint16_t colour);
// display_enable: 0 video output off, anything else on.
using EnableOp = void (*)(uint16_t on);

// The do-nothing operations, for the slots where a device has none.
inline void nothing() {}
inline void nothing_colour(uint16_t) {}

// A slot that an entry uses, holding a T. It has no default, so a table that
// leaves it out does not compile; it reads (and is called) as the T itself.
template <class T>
struct Required {
  T value;
  constexpr Required(T v) : value(v) {}
  constexpr operator T() const { return value; }
};

// One device's operations, 32 slots in a fixed order. The active copy lives in
// the library state, with the table's pixel path (state.h). Every slot holds an
// operation, so the entries never test for a missing one: a table names every
// slot that an entry uses (Required), and the slots that no entry calls do
// nothing unless the table gives them an operation.
struct gd_driver {
  Required<Op> locate;      // 0: current address and mask from the current point
  Required<Op> step_up;     // 1: y + 1, address one row up the screen
  Required<Op> step_down;   // 2: y - 1, address one row down
  Required<Op> step_left;   // 3: x - 1, address and mask one pixel left
  Required<Op> step_right;  // 4: x + 1, address and mask one pixel right
  // 5..13: the writers of write modes 0..8; `plot` is a copy of one of them.
  // A writer reads the current point and its address and never moves them.
  Required<Op> put_set;            // 5, mode 0: the pixel takes the drawing colour
  Required<Op> put_set_styled;     // 6, mode 1: next style bit: 1 drawing colour, 0 background if opaque
  Required<Op> put_set_patterned;  // 7, mode 2: pattern bit: 1 drawing colour, 0 background if opaque
  Required<Op> put_xor;            // 8, mode 3: the pixel inverted
  Required<Op> put_xor_styled;     // 9, mode 4: next style bit: 1 inverted, 0 background if opaque
  Required<Op> put_xor_patterned;  // 10, mode 5: pattern bit: 1 inverted, 0 background if opaque
  Required<Op> put_mode6;          // 11..13, modes 6..8: nothing is drawn
  Required<Op> put_mode7;
  Required<Op> put_mode8;
  Required<uint16_t> width;            // 14: pixels per row
  Required<uint16_t> height;           // 15: rows
  Op plot = put_set;                   // 16: the active writer; every table starts with its put_set
  Required<ColourOp> set_color;        // 17: stores the driver-encoded drawing colour
  Required<ColourOp> set_background;   // 18: stores the driver-encoded background colour
  Required<Op> clear;                  // 19: the whole screen takes the background colour
  Required<EnableOp> display_enable;   // 20: video output off (0) or on
  Op read_pixel = nothing;             // 21: not invoked by any entry
  Op show_page = nothing;              // 22: shows display page 0 (a driver's own initialisation calls it)
  Op select_page = nothing;            // 23: directs writes to display page 0 (the same)
  Op differs = nothing;                // 24: not invoked by any entry
  Required<Op> write_mode_changed;     // 25: after the write-mode entry changed `plot`
  Op palette = nothing;                // 26: not invoked by any entry
  Op fill_left = nothing;              // 27..31: not invoked by any entry
  Op skip_boundary = nothing;
  Op skip_interior = nothing;
  Op plane_read = nothing;
  Op plane_write = nothing;
};

// The writer slots by write mode: `plot` := the writer of slot 5 + mode.
inline constexpr uint16_t kWriteModes = 9;
inline constexpr Required<Op> gd_driver::*kWriterSlots[kWriteModes] = {
    &gd_driver::put_set,   &gd_driver::put_set_styled, &gd_driver::put_set_patterned,
    &gd_driver::put_xor,   &gd_driver::put_xor_styled, &gd_driver::put_xor_patterned,
    &gd_driver::put_mode6, &gd_driver::put_mode7,      &gd_driver::put_mode8};

// A table with nothing behind it: active until a device installs its own, so
// that drawing entries reached with the initialised flag set but no table ever
// installed draw nothing. Width and height 0: every point is off the screen.
inline constexpr gd_driver kInertDriver = {
    .locate = nothing, .step_up = nothing, .step_down = nothing,
    .step_left = nothing, .step_right = nothing,
    .put_set = nothing, .put_set_styled = nothing, .put_set_patterned = nothing,
    .put_xor = nothing, .put_xor_styled = nothing, .put_xor_patterned = nothing,
    .put_mode6 = nothing, .put_mode7 = nothing, .put_mode8 = nothing,
    .width = 0, .height = 0,
    .set_color = nothing_colour, .set_background = nothing_colour,
    .clear = nothing, .display_enable = nothing_colour,
    .write_mode_changed = nothing,
};

// What the frame needs from a device besides its table.
struct Device {
  // Checks the submode, installs the device's table into the library state,
  // checks the parameter block, sets the colours, programs the hardware and
  // clears the screen. A failed check sets the status and stops.
  void (*init)(uint16_t submode, const uint16_t* params);
  // Restores a text display from a restore record; returns the status.
  uint16_t (*close)(const uint16_t* record);
};

// The device behind a code -1..3, or null when the code is outside that range.
const Device* device_for(int16_t code);

}  // namespace gfx
