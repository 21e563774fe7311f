// SPDX-License-Identifier: MIT
// The driver table: what every display device supplies to the library.
// Private to the library; the device table (devices.h) names the driver
// behind each device code.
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

// A slot that every device fills, holding a T: the entries call or read it on
// any device. It has no default, so a table that leaves it out does not
// compile; it reads (and is called) as the T itself.
template <class T>
struct Required {
  T value;
  constexpr Required(T v) : value(v) {}
  constexpr operator T() const { return value; }
};

// One device's operations, 32 slots in a fixed order. The active copy lives in
// the library state, with the table's pixel path (state.h). Every slot holds an
// operation, so the entries never test for a missing one. A table names the
// slots every device fills (Required) and those it has an operation of its own
// for; every other slot keeps the frame's own operation, which does nothing:
// the writers of modes 6..8, the write-mode hook of a device whose writers
// keep no hardware settings, the video switch of a device without one, and
// the slots that no entry calls.
struct gd_driver {
  Op locate = nothing;      // 0: current address and mask from the current point (a device
                            // that draws by address gives its own; the BIOS draws by x, y)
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
  Op put_mode6 = nothing;          // 11..13, modes 6..8: nothing is drawn
  Op put_mode7 = nothing;
  Op put_mode8 = nothing;
  Required<uint16_t> width;            // 14: pixels per row
  Required<uint16_t> height;           // 15: rows
  Op plot = put_set;                   // 16: the active writer; every table starts with its put_set
  Required<ColourOp> set_color;        // 17: stores the driver-encoded drawing colour
  Required<ColourOp> set_background;   // 18: stores the driver-encoded background colour
  Required<Op> clear;                  // 19: the whole screen takes the background colour
  EnableOp display_enable = nothing_colour;  // 20: video off (0) or on; only the drivers call it
  Op read_pixel = nothing;             // 21: not invoked by any entry
  Op show_page = nothing;              // 22: shows display page 0 (a driver's own initialisation calls it)
  Op select_page = nothing;            // 23: directs writes to display page 0 (the same)
  Op differs = nothing;                // 24: not invoked by any entry
  Op write_mode_changed = nothing;     // 25: after the write-mode entry changed `plot`
  Op palette = nothing;                // 26: not invoked by any entry
  Op fill_left = nothing;              // 27..31: not invoked by any entry
  Op skip_boundary = nothing;
  Op skip_interior = nothing;
  Op plane_read = nothing;
  Op plane_write = nothing;
};

// The writer of a write mode below kWriteModes, slot 5 + mode: `plot` takes it.
inline constexpr uint16_t kWriteModes = 9;
constexpr Op writer(const gd_driver& table, uint16_t mode) {
  switch (mode) {
    case 0: return table.put_set;
    case 1: return table.put_set_styled;
    case 2: return table.put_set_patterned;
    case 3: return table.put_xor;
    case 4: return table.put_xor_styled;
    case 5: return table.put_xor_patterned;
    case 6: return table.put_mode6;
    case 7: return table.put_mode7;
    default: return table.put_mode8;
  }
}

// A table with nothing behind it: active until a device installs its own, so
// that drawing entries reached with the initialised flag set but no table ever
// installed draw nothing. Width and height 0: every point is off the screen.
inline constexpr gd_driver kInertDriver = {
    .locate = nothing, .step_up = nothing, .step_down = nothing,
    .step_left = nothing, .step_right = nothing,
    .put_set = nothing, .put_set_styled = nothing, .put_set_patterned = nothing,
    .put_xor = nothing, .put_xor_styled = nothing, .put_xor_patterned = nothing,
    .width = 0, .height = 0,
    .set_color = nothing_colour, .set_background = nothing_colour,
    .clear = nothing,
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

}  // namespace gfx
