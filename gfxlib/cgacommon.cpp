// SPDX-License-Identifier: MIT
#include "gfxlib/cgacommon.h"

#include "gfxlib/gd.h"
#include "gfxlib/state.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace gfx::cgacommon {

// Testing n before decrementing it lets the body see 11 down to 0 and ends the loop without the
// unsigned counter wrapping.
void write_crtc(const CrtcTable& table) {
  for (std::size_t n = table.size(); n-- > 0;) {
    platform::port_out(kCrtcIndexPort, uint8_t(n));
    platform::port_out(kCrtcDataPort, table[n]);
  }
}

void step_right2() {
  const uint8_t m = gd_state.mask;
  // The cast drops the bits shifted past the byte: 30h gives 0Ch, and 03h gives C0h, with nothing
  // left of the shift right.
  gd_state.mask = uint8_t(m >> 2 | m << 6);
  // Tests the mask saved before the rotation; 03h was the last pixel of its byte, so the next one
  // lies at offset + 1.
  if (m & 0x03) gd_state.offset = uint16_t(gd_state.offset + 1);
  gd_state.x = uint16_t(gd_state.x + 1);
}

void step_left2() {
  const uint8_t m = gd_state.mask;
  gd_state.mask = uint8_t(m << 2 | m >> 6);
  // C0h was the first pixel of its byte. Offset and x are 16-bit, so a step left from 0 wraps to
  // FFFFh; no bounds are checked here.
  if (m & 0xC0) gd_state.offset = uint16_t(gd_state.offset - 1);
  gd_state.x = uint16_t(gd_state.x - 1);
}

namespace {

// The mask bits of the current byte take the same bits of a colour pattern.
inline void put_pattern(uint16_t pattern) {
  const uint16_t segment = gd_state.segment, offset = gd_state.offset;
  const uint8_t mask = gd_state.mask;
  const uint8_t old = platform::mem_read(segment, offset);
  // Only the pattern's low byte can matter, since the mask is eight bits. With old FFh, mask 0Ch
  // and pattern AAh: F3h | 08h = FBh, so the neighbouring pixels keep their bits.
  platform::mem_write(segment, offset, uint8_t((old & ~mask) | (pattern & mask)));
}

}  // namespace

Z100_NEVER_YIELDS void put_set() { put_pattern(gd_state.colour); }
Z100_NEVER_YIELDS void put_background() { put_pattern(gd_state.background); }

// Uses neither colour nor background, and a second call on the same pixel restores it.
Z100_NEVER_YIELDS void put_xor() {
  const uint16_t segment = gd_state.segment, offset = gd_state.offset;
  platform::mem_write(segment, offset, uint8_t(platform::mem_read(segment, offset) ^ gd_state.mask));
}

namespace {

// An out-of-range colour sets the status but still yields a pattern: 6 keeps 2, giving AAh. A
// valid colour leaves the status untouched.
uint16_t four_colour_pattern(uint16_t colour) {
  if (colour >= 4) gd_state.status = GD_CGA_COLOR_RANGE;
  return uint16_t((colour & 3) * 0x55);
}

// The caller supplies the status because the drawing colour and the background report different
// codes here. Only bit 0 counts: 5 warns and gives FFh.
uint16_t two_colour_pattern(uint16_t colour, uint16_t range_status) {
  if (colour >= 2) gd_state.status = range_status;
  return colour & 1 ? 0xFF : 0x00;
}

}  // namespace

void set_color4(uint16_t colour) { gd_state.colour = four_colour_pattern(colour); }
void set_background4(uint16_t colour) { gd_state.background = four_colour_pattern(colour); }
void set_color2(uint16_t colour) { gd_state.colour = two_colour_pattern(colour, GD_CGA640_COLOR_RANGE); }
void set_background2(uint16_t colour) {
  gd_state.background = two_colour_pattern(colour, GD_CGA640_BACKGROUND_RANGE);
}

namespace {

// Text modes, registers 0..11; register 8 is filled in before the load.
constexpr CrtcTable kText80 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06,
                               0x19, 0x1C, 0x00, 0x07, 0x06, 0x07};
// Differs from kText80 in registers 0..2 alone.
constexpr CrtcTable kText40 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06,
                               0x19, 0x1C, 0x00, 0x07, 0x06, 0x07};

constexpr uint8_t kModeText = 0x20;       // blink, video off
constexpr uint8_t kMode80Columns = 0x01;
constexpr uint8_t kModeMono = 0x04;
constexpr uint8_t kModeVideoOn = 0x08;
constexpr uint8_t kSelectBright = 0x10;
constexpr uint16_t kTextWords = 2000;     // 80 x 25 cells, or two 40 x 25 pages
constexpr uint8_t kSpace = 0x20;

}  // namespace

// The first failing check decides the status, so a record with several bad words reports the
// earliest one tested.
uint16_t text_restore(const uint16_t* record) {
  const uint16_t text = record[0], background = record[1], border = record[2],
                 bright = record[3], columns = record[4], mono = record[5],
                 interlace = record[6];
  // Every check but the interlace flag's comes before any output.
  if (text >= 16) return GD_TEXT_BAD_COLOR;
  if (background >= 16) return GD_TEXT_BAD_BACKGROUND;
  if (background == text) return GD_TEXT_SAME_COLORS;
  if (border >= 16) return GD_TEXT_BAD_BORDER;
  if (bright >= 2) return GD_TEXT_BAD_BRIGHT;
  if (columns >= 2) return GD_TEXT_BAD_COLUMNS;
  if (mono >= 2) return GD_TEXT_BAD_MONO;

  // Both are below 16 by now, so the sum fits a byte: text 7 on background 1 gives 17h.
  const uint8_t attribute = uint8_t(background * 16 + text);
  const uint8_t select = uint8_t(border + (bright == 1 ? kSelectBright : 0));
  // The flags share no bits, so adding equals OR: 80 columns in colour gives 21h, and 29h once
  // video is turned on.
  const uint8_t mode = uint8_t(kModeText + (columns == 1 ? kMode80Columns : 0) +
                               (mono == 1 ? kModeMono : 0));
  platform::port_out(kModeControlPort, mode);  // video still off
  platform::port_out(kColourSelectPort, select);
  // The attribute is the high byte and the character the low one: 7 on 0 fills with 0720h. The
  // fill goes to the segment currently in the state.
  platform::mem_fill_words(gd_state.segment, uint16_t(attribute << 8 | kSpace), kTextWords);

  // A copy, so filling in register 8 leaves the constant tables unchanged.
  CrtcTable table = columns == 1 ? kText80 : kText40;
  table[kInterlaceRegister] = interlace_value(0);
  // Tested after the text screen is written: the display stays blank.
  if (interlace >= 2) return GD_TEXT_BAD_INTERLACE;
  table[kInterlaceRegister] = interlace_value(interlace);
  write_crtc(table);
  // Video comes on last, once the screen is filled and the CRT controller loaded.
  platform::port_out(kModeControlPort, uint8_t(mode + kModeVideoOn));
  return GD_OK;
}

}  // namespace gfx::cgacommon
