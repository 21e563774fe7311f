// SPDX-License-Identifier: MIT
// The BIOS driver: any display mode, set and drawn through the BIOS video
// service (int 10h). The submode is the BIOS mode number; the size comes from
// the parameter block. Every pixel is one write-dot call, so the driver keeps
// no address: its steps move the current point only.
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/modes.h"
#include "gfxlib/state.h"
#include "platform/bios.h"

namespace gfx::bios {
namespace {

// Video service functions (AH).
constexpr uint8_t kSelectPage = 0x05;
constexpr uint8_t kWriteDot = 0x0C;
// Write dot: AL bit 7 makes the colour an exclusive-or, so FFh inverts.
constexpr uint8_t kInvert = 0xFF;

void call(uint8_t function, uint8_t al) {
  platform::BiosRegs regs{};
  regs.ah = function;
  regs.al = al;
  platform::bios_video(regs);
}

// --- Position ----------------------------------------------------------------

void step_up() { g.y = uint16_t(g.y + 1); }
void step_down() { g.y = uint16_t(g.y - 1); }
void step_left() { g.x = uint16_t(g.x - 1); }
void step_right() { g.x = uint16_t(g.x + 1); }

// --- Pixel writers -----------------------------------------------------------

// The current point on page 0; the service counts rows from the top.
inline void write_dot(uint8_t colour) {
  platform::BiosRegs regs{};
  regs.ah = kWriteDot;
  regs.al = colour;
  regs.bh = 0;
  regs.cx = g.x;
  regs.dx = uint16_t(g.driver.height - 1 - g.y);
  platform::bios_video(regs);
}

void put_set() { write_dot(uint8_t(g.colour)); }
void put_background() { write_dot(uint8_t(g.background)); }
void put_xor() { write_dot(kInvert); }

// --- Colours, screen, pages --------------------------------------------------

// The service decides what a colour number means in its mode: no range test.
void set_color(uint16_t colour) { g.colour = colour; }
void set_background(uint16_t colour) { g.background = colour; }

// Every pixel in the background colour, from the top row down and each row
// from the right; the current point is put back afterwards. A size of 0 in
// either direction writes nothing.
void clear() {
  const uint16_t x = g.x, y = g.y;
  for (uint16_t row = g.driver.height; row-- > 0;) {
    g.y = row;
    for (uint16_t column = g.driver.width; column-- > 0;) {
      g.x = column;
      put_background();
    }
  }
  g.x = x;
  g.y = y;
}

void show_page() { call(kSelectPage, 0); }

constexpr gd_driver kTable = {
    .locate = nothing,
    .step_up = step_up,
    .step_down = step_down,
    .step_left = step_left,
    .step_right = step_right,
    .put_set = put_set,
    .put_set_styled = modes::styled<put_set, put_background>,
    .put_set_patterned = modes::patterned<put_set, put_background>,
    .put_xor = put_xor,
    .put_xor_styled = modes::styled<put_xor, put_background>,
    .put_xor_patterned = modes::patterned<put_xor, put_background>,
    .put_mode6 = nothing,
    .put_mode7 = nothing,
    .put_mode8 = nothing,
    .width = 0,  // from the parameter block
    .height = 0,
    .plot = put_set,
    .set_color = set_color,
    .set_background = set_background,
    .clear = clear,
    .display_enable = nothing_colour,
    .read_pixel = nothing,
    .show_page = show_page,
    .select_page = nothing,
    .differs = nothing,
    .write_mode_changed = nothing,
    .palette = nothing,
    .fill_left = nothing,
    .skip_boundary = nothing,
    .skip_interior = nothing,
    .plane_read = nothing,
    .plane_write = nothing,
};

// --- Initialisation and close ------------------------------------------------

// Block words: drawing colour, background, width, height.
void init(uint16_t submode, const uint16_t* params) {
  g.driver = kTable;
  const uint16_t colour = params[0], background = params[1];
  set_color(colour);
  if (background == colour) {
    g.status = GD_BIOS_SAME_COLORS;
    return;
  }
  set_background(background);
  g.driver.width = params[2];
  g.driver.height = params[3];
  platform::bios_set_mode(uint8_t(submode));
  show_page();
}

// Back to the BIOS mode in word 0 of the record.
uint16_t close(const uint16_t* record) {
  platform::bios_set_mode(uint8_t(record[0]));
  return GD_OK;
}

void reset() {}

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close, .reset = reset};

}  // namespace gfx::bios
