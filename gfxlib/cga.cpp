// SPDX-License-Identifier: MIT
// The CGA driver: the Color Graphics Adapter's registers and its 16 KiB at
// segment B800h, driven directly. Submode 0 is 320 x 200 in four colours (two
// bits a pixel), submode 1 640 x 200 in two colours (one bit a pixel).
//
// Memory: screen row r (0 = top, r = 199 - y) starts at (r div 2) x 80, in the
// second 8 KiB (plus 2000h) when r is odd. The leftmost pixel of a byte is in
// its top bits.
#include <cstdint>

#include "gfxlib/cgacommon.h"
#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/onebit.h"
#include "gfxlib/state.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace gfx::cga {
namespace {

using namespace cgacommon;

constexpr uint16_t kRowBytes = 80;
constexpr uint16_t kOddRows = 0x2000;     // the half that holds the odd rows
constexpr uint32_t kMemoryWords = 8192;   // the whole 16 KiB

// Registers 0..11 of both graphics modes; register 8 is filled in.
constexpr CrtcTable kGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06,
                                 0x64, 0x70, 0x00, 0x01, 0x06, 0x07};

// Mode control values: 320 x 200 colour graphics, 640 x 200 graphics.
constexpr uint8_t kMode320On = 0x0A, kMode320Off = 0x02;
constexpr uint8_t kMode640On = 0x1E, kMode640Off = 0x16;

// --- Position ----------------------------------------------------------------

uint16_t row_start(uint16_t y) {
  const uint16_t r = uint16_t(gd_state.driver.height - 1 - y);
  return uint16_t((r >> 1) * kRowBytes + (r & 1 ? kOddRows : 0));
}

void locate2() {
  gd_state.offset = uint16_t(row_start(gd_state.y) + (gd_state.x >> 2));
  gd_state.mask = two_bit_mask(gd_state.x);
}

void locate1() {
  gd_state.offset = uint16_t(row_start(gd_state.y) + (gd_state.x >> 3));
  gd_state.mask = uint8_t(0x80u >> (gd_state.x & 7));
}

// One screen row up (y + 1): from an odd row back into the even half at the
// same position; from an even row to the previous row's place in the odd half.
void step_up() {
  if (gd_state.offset & kOddRows)
    gd_state.offset = uint16_t(gd_state.offset - kOddRows);
  else
    gd_state.offset = uint16_t(gd_state.offset - kRowBytes + kOddRows);
  gd_state.y = uint16_t(gd_state.y + 1);
}

void step_down() {
  if (gd_state.offset & kOddRows)
    gd_state.offset = uint16_t(gd_state.offset + kRowBytes - kOddRows);
  else
    gd_state.offset = uint16_t(gd_state.offset + kOddRows);
  gd_state.y = uint16_t(gd_state.y - 1);
}

// --- Screen and video --------------------------------------------------------

void clear() {
  platform::mem_fill_words(kCgaSegment, uint16_t(gd_state.background << 8 | gd_state.background), kMemoryWords);
}

void display_enable320(uint16_t on) { platform::port_out(kModeControlPort, on ? kMode320On : kMode320Off); }
void display_enable640(uint16_t on) { platform::port_out(kModeControlPort, on ? kMode640On : kMode640Off); }

constexpr gd_driver kTable320 = {
    .locate = locate2,
    .step_up = step_up,
    .step_down = step_down,
    .step_left = step_left2,
    .step_right = step_right2,
    .put_set = put_set,
    .put_set_styled = put_set_styled,
    .put_set_patterned = put_set_patterned,
    .put_xor = put_xor,
    .put_xor_styled = put_xor_styled,
    .put_xor_patterned = put_xor_patterned,
    .width = 320,
    .height = 200,
    .set_color = set_color4,
    .set_background = set_background4,
    .clear = clear,
    .display_enable = display_enable320,
};

constexpr gd_driver kTable640 = {
    .locate = locate1,
    .step_up = step_up,
    .step_down = step_down,
    .step_left = onebit::step_left,
    .step_right = onebit::step_right,
    .put_set = put_set,
    .put_set_styled = put_set_styled,
    .put_set_patterned = put_set_patterned,
    .put_xor = put_xor,
    .put_xor_styled = put_xor_styled,
    .put_xor_patterned = put_xor_patterned,
    .width = 640,
    .height = 200,
    .set_color = set_color2,
    .set_background = set_background2,
    .clear = clear,
    .display_enable = display_enable640,
};

// --- Initialisation and close ------------------------------------------------

// 320 x 200, block words: drawing colour, background, colour-select value
// (the background colour of the screen), palette, interlace option. Returns
// false when a check refused the block.
bool configure320(const uint16_t* params, uint8_t& select, uint8_t& r8) {
  const uint16_t colour = params[0], background = params[1], value = params[2],
                 palette = params[3], interlace = params[4];
  if (colour >= 4) return refuse(GD_CGA_BAD_COLOR);
  set_color4(colour);
  if (background >= 4) return refuse(GD_CGA_BAD_BACKGROUND);
  if (background == colour) return refuse(GD_CGA_SAME_COLORS);
  set_background4(background);
  if (value >= 16) return refuse(GD_CGA_BAD_SELECT);
  if (palette >= 2) return refuse(GD_CGA_BAD_PALETTE);
  select = uint8_t(value + 32 * palette);
  if (interlace >= 2) return refuse(GD_CGA_BAD_INTERLACE);
  r8 = interlace_value(interlace);
  return true;
}

// 640 x 200, block words: colour-select value (the foreground colour),
// interlace option. The drawing colour is 1 on 0.
bool configure640(const uint16_t* params, uint8_t& select, uint8_t& r8) {
  const uint16_t value = params[0], interlace = params[1];
  if (value == 0 || value >= 16) return refuse(GD_CGA640_BAD_SELECT);
  if (interlace >= 2) return refuse(GD_CGA640_BAD_INTERLACE);
  set_color2(1);
  set_background2(0);
  select = uint8_t(value);
  r8 = interlace_value(interlace);
  return true;
}

void init(uint16_t submode, const uint16_t* params) {
  if (submode >= 2) {
    gd_state.status = GD_CGA_BAD_MODE;
    gd_state.driver.locate();  // (0, 0) in the table still active, as after a bad device
    return;
  }
  // The segment follows the check, so that a refused submode leaves the
  // active device drawing into its own memory.
  gd_state.segment = kCgaSegment;
  if (submode == 0)
    install<kTable320>();
  else
    install<kTable640>();
  gd_state.driver.locate();
  uint8_t select = 0, r8 = 0;
  if (!(submode == 0 ? configure320(params, select, r8) : configure640(params, select, r8))) return;
  CrtcTable crtc = kGraphics;
  crtc[kInterlaceRegister] = r8;
  gd_state.driver.display_enable(0);
  write_crtc(crtc);
  platform::port_out(kColourSelectPort, select);
  clear();
  gd_state.driver.display_enable(1);
}

uint16_t close(const uint16_t* record) { return text_restore(record); }

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close};

}  // namespace gfx::cga
