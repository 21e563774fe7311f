// SPDX-License-Identifier: MIT
// The 400-line driver: a 640 x 400 four-colour adapter on the CGA ports, with
// 64 KiB at segment B000h in four banks and its own register at 3DFh. It
// shares the CGA's writers, colour setters and text restore.
//
// Memory: screen row r (0 = top, r = 399 - y) lies in bank (r mod 4) XOR 2,
// so rows with r mod 4 = 0, 1, 2, 3 are in the banks at 8000h, C000h, 0000h,
// 4000h; within its bank the row starts at (r div 4) x 160. Two bits a pixel,
// the leftmost pixel in the top bits of its byte.
#include <cstdint>

#include "gfxlib/cgacommon.h"
#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/state.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace gfx::cga400 {
namespace {

using namespace cgacommon;

constexpr uint16_t kSegment = 0xB000;
constexpr uint16_t kRowBytes = 160;
constexpr uint16_t kBankBytes = 0x4000;
constexpr uint32_t kMemoryWords = 32768;  // the whole 64 KiB
constexpr uint8_t kExtensionOn = 0x16, kExtensionOff = 0x00;

constexpr CrtcTable kGraphics = {0x71, 0x50, 0x5A, 0x0A, 0x7F, 0x06,
                                 0x64, 0x70, 0x03, 0x02, 0x06, 0x07};
constexpr uint8_t kModeOn = 0x2B, kModeOff = 0x23;

// --- Position ----------------------------------------------------------------

// The offset of the bank that holds rows with r mod 4 = n.
constexpr uint16_t bank(uint16_t n) { return uint16_t((n ^ 2) * kBankBytes); }
// r mod 4 of the row that the current offset lies in.
uint16_t row_phase() { return uint16_t((gd_state.offset / kBankBytes) ^ 2); }

void locate() {
  const uint16_t r = uint16_t(gd_state.driver.height - 1 - gd_state.y);
  gd_state.offset = uint16_t(bank(r & 3) + (r >> 2) * kRowBytes + (gd_state.x >> 2));
  gd_state.mask = two_bit_mask(gd_state.x);
}

// y + 1 is row r - 1: the previous bank at the same position, or from the
// first bank to the last one a row of the bank earlier.
void step_up() {
  const uint16_t n = row_phase();
  if (n > 0)
    gd_state.offset = uint16_t(gd_state.offset - bank(n) + bank(n - 1));
  else
    gd_state.offset = uint16_t(gd_state.offset - bank(0) + bank(3) - kRowBytes);
  gd_state.y = uint16_t(gd_state.y + 1);
}

// y - 1 is row r + 1: the next bank, or from the last to the first a row later.
void step_down() {
  const uint16_t n = row_phase();
  if (n < 3)
    gd_state.offset = uint16_t(gd_state.offset - bank(n) + bank(n + 1));
  else
    gd_state.offset = uint16_t(gd_state.offset - bank(3) + bank(0) + kRowBytes);
  gd_state.y = uint16_t(gd_state.y - 1);
}

// --- Screen and video --------------------------------------------------------

void clear() {
  platform::mem_fill_words(kSegment, uint16_t(gd_state.background << 8 | gd_state.background), kMemoryWords);
}

void display_enable(uint16_t on) { platform::port_out(kModeControlPort, on ? kModeOn : kModeOff); }

constexpr gd_driver kTable = {
    .locate = locate,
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
    .width = 640,
    .height = 400,
    .set_color = set_color4,
    .set_background = set_background4,
    .clear = clear,
    .display_enable = display_enable,
};

// --- Initialisation and close ------------------------------------------------

// Block words: drawing colour, background, colour-select value, palette.
bool configure(const uint16_t* params, uint8_t& select) {
  const uint16_t colour = params[0], background = params[1], value = params[2],
                 palette = params[3];
  if (colour >= 4) return refuse(GD_CGA400_BAD_COLOR);
  set_color4(colour);
  if (background >= 4) return refuse(GD_CGA400_BAD_BACKGROUND);
  if (background == colour) return refuse(GD_CGA400_SAME_COLORS);
  set_background4(background);
  if (value >= 16) return refuse(GD_CGA400_BAD_SELECT);
  if (palette >= 2) return refuse(GD_CGA400_BAD_PALETTE);
  select = uint8_t(value + 32 * palette);
  return true;
}

void init(uint16_t submode, const uint16_t* params) {
  if (submode != 0) {
    gd_state.status = GD_CGA400_BAD_MODE;
    gd_state.driver.locate();  // (0, 0) in the table still active, as after a bad device
    return;
  }
  gd_state.segment = kSegment;  // after the check, as the CGA does
  install<kTable>();
  locate();
  uint8_t select = 0;
  if (!configure(params, select)) return;
  display_enable(0);
  write_crtc(kGraphics);
  platform::port_out(kColourSelectPort, select);
  clear();
  platform::port_out(kExtensionPort, kExtensionOn);
  display_enable(1);
}

// The text screen is the CGA's, at B800h; the extension goes off only when
// the text restore succeeded.
uint16_t close(const uint16_t* record) {
  gd_state.segment = kCgaSegment;
  const uint16_t result = text_restore(record);
  if (result == GD_OK) platform::port_out(kExtensionPort, kExtensionOff);
  return result;
}

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close};

}  // namespace gfx::cga400
