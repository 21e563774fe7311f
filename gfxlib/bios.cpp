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

void step_up() { gd_state.y = uint16_t(gd_state.y + 1); }
void step_down() { gd_state.y = uint16_t(gd_state.y - 1); }
void step_left() { gd_state.x = uint16_t(gd_state.x - 1); }
void step_right() { gd_state.x = uint16_t(gd_state.x + 1); }

// --- Pixel writers -----------------------------------------------------------

// The current point on page 0; the service counts rows from the top.
inline void write_dot(uint8_t colour) {
  platform::BiosRegs regs{};
  regs.ah = kWriteDot;
  regs.al = colour;
  regs.bh = 0;
  regs.cx = gd_state.x;
  regs.dx = uint16_t(gd_state.driver.height - 1 - gd_state.y);
  platform::bios_video(regs);
}

Z100_NEVER_YIELDS void put_set() { write_dot(uint8_t(gd_state.colour)); }
Z100_NEVER_YIELDS void put_background() { write_dot(uint8_t(gd_state.background)); }
Z100_NEVER_YIELDS void put_xor() { write_dot(kInvert); }

// --- Colours, screen, pages --------------------------------------------------

// The service decides what a colour number means in its mode: no range test.
void set_color(uint16_t colour) { gd_state.colour = colour; }
void set_background(uint16_t colour) { gd_state.background = colour; }

// Every pixel in the background colour, from the top row down and each row
// from the right; the current point is put back afterwards. A size of 0 in
// either direction writes nothing.
void clear() {
  const uint16_t x = gd_state.x, y = gd_state.y;
  for (uint16_t row = gd_state.driver.height; row-- > 0;) {
    gd_state.y = row;
    for (uint16_t column = gd_state.driver.width; column-- > 0;) {
      gd_state.x = column;
      put_background();
    }
  }
  gd_state.x = x;
  gd_state.y = y;
}

void show_page() { call(kSelectPage, 0); }

constexpr gd_driver kTable = {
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
    .width = 0,  // installed with the parameter block's size
    .height = 0,
    .set_color = set_color,
    .set_background = set_background,
    .clear = clear,
    .show_page = show_page,
};

// --- Initialisation and close ------------------------------------------------

// Block words: drawing colour, background, width, height. The table is
// installed with the block's size once the colours have passed; refused, it
// keeps its own (none).
void init(uint16_t submode, const uint16_t* params) {
  const uint16_t colour = params[0], background = params[1];
  if (background == colour) {
    install<kTable>();
    set_color(colour);
    gd_state.status = GD_BIOS_SAME_COLORS;
    return;
  }
  install<kTable>(params[2], params[3]);
  set_color(colour);
  set_background(background);
  platform::bios_set_mode(uint8_t(submode));
  show_page();
}

// Back to the BIOS mode in word 0 of the record.
uint16_t close(const uint16_t* record) {
  platform::bios_set_mode(uint8_t(record[0]));
  return GD_OK;
}

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close};

}  // namespace gfx::bios
