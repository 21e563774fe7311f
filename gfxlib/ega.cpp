// SPDX-License-Identifier: MIT
// The EGA driver: the Enhanced Graphics Adapter programmed register by
// register into 640 x 350 in sixteen colours, and drawn with its set/reset and
// bit-mask hardware: one read and one write of a byte set a pixel in all four
// planes.
//
// Memory: four planes behind segment A000h. Screen row r (0 = top, r = 349 - y)
// starts at r x 80; pixel x is in byte x div 8, bit 80h >> (x mod 8). A page is
// 6D60h bytes; the driver shows and writes page 0.
//
// The adapter keeps its function and set/reset settings between pixels: after
// initialisation and every clear they are "replace, set/reset on all planes";
// an exclusive-or pixel switches them to "exclusive-or, set/reset off" until a
// write-mode change to modes 0..2, a background write of the exclusive-or
// modes, or a clear switches them back.
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/modes.h"
#include "gfxlib/onebit.h"
#include "gfxlib/palette.h"
#include "gfxlib/state.h"
#include "platform/bios.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace gfx::ega {
namespace {

constexpr uint16_t kSegment = 0xA000;
constexpr uint16_t kRowBytes = 80;
constexpr uint16_t kPageBytes = 0x6D60;  // 80 x 350
constexpr uint16_t kWidth = 640, kHeight = 350;
constexpr uint16_t kColours = 16;

// Ports.
constexpr uint16_t kAttributePort = 0x3C0;     // index and value on one port
constexpr uint16_t kMiscOutputPort = 0x3C2;
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kGraphics2Position = 0x3CA, kGraphics1Position = 0x3CC;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
// Read: input status 1, bit 3 vertical retrace; a read also resets the
// attribute controller to expect an index. Written: feature control.
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

// Graphics controller registers the drawing routines use.
constexpr uint8_t kSetReset = 0;        // the colour written to the masked bits
constexpr uint8_t kEnableSetReset = 1;  // 0Fh: every plane takes the set/reset colour
constexpr uint8_t kFunction = 3;        // data rotate / function: 00h replace, 18h xor
constexpr uint8_t kBitMask = 8;         // the bits of a byte a write may change
constexpr uint8_t kReplace = 0x00, kXor = 0x18;
constexpr uint8_t kAllPlanes = 0x0F, kNoPlanes = 0x00;

// Miscellaneous output: A7h video on, B7h off (the register load's value).
constexpr uint8_t kVideoOn = 0xA7, kVideoOff = 0xB7;

// The register load, in the order written.
constexpr uint8_t kMiscOutput = kVideoOff;
constexpr uint8_t kSequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
constexpr uint8_t kCrtc[25] = {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                               0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF};
constexpr uint8_t kGraphics[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
constexpr uint8_t kAttributes[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                     0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                     0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00};
constexpr uint8_t kPaletteOn = 0x20;  // attribute index bit 5: the palette drives the screen

// Inline: a constant index lets the register be picked at compile time, and
// every pixel writes two or three of them.
[[gnu::always_inline]] inline void graphics(uint8_t index, uint8_t value) {
  platform::port_out(kGraphicsIndex, index);
  platform::port_out(kGraphicsData, value);
}

// --- Position ----------------------------------------------------------------

void locate() {
  onebit::locate_rows<kRowBytes, kHeight>();
  graphics(kBitMask, gd_state.mask);
}

constexpr Op step_up = onebit::step_up_rows<kRowBytes>;
constexpr Op step_down = onebit::step_down_rows<kRowBytes>;

void step_left() {
  onebit::step_left();
  graphics(kBitMask, gd_state.mask);
}

void step_right() {
  onebit::step_right();
  graphics(kBitMask, gd_state.mask);
}

// --- Pixel writers -----------------------------------------------------------

// The read loads the latches; writing FFh (the byte ORed with FFh) lets the
// function and set/reset settings decide every masked bit in all planes.
// Always page 0 at A000h, whatever segment an earlier device left in the
// state (an initialisation refused before select_page keeps it).
inline void read_and_rewrite() {
  const uint16_t offset = gd_state.offset;
  platform::mem_write(kSegment, offset, uint8_t(platform::mem_read(kSegment, offset) | 0xFF));
}

Z100_NEVER_YIELDS void put_set() {
  graphics(kSetReset, uint8_t(gd_state.colour));
  read_and_rewrite();
}

Z100_NEVER_YIELDS void put_background() {
  graphics(kSetReset, uint8_t(gd_state.background));
  read_and_rewrite();
}

// Leaves the adapter in exclusive-or without set/reset.
Z100_NEVER_YIELDS void put_xor() {
  graphics(kFunction, kXor);
  graphics(kEnableSetReset, kNoPlanes);
  read_and_rewrite();
}

void replace_with_set_reset() {
  graphics(kFunction, kReplace);
  graphics(kEnableSetReset, kAllPlanes);
}

// The background write of the exclusive-or modes: an earlier inverted pixel
// may have left the adapter in exclusive-or.
Z100_NEVER_YIELDS void put_background_after_xor() {
  replace_with_set_reset();
  put_background();
}

void write_mode_changed() {
  if (gd_state.write_mode <= 2) replace_with_set_reset();
}

// --- Colours, screen, video --------------------------------------------------

constexpr ColourOp set_color = palette::set_indexed<&State::colour, kColours, GD_EGA_COLOR_RANGE>;
constexpr ColourOp set_background = palette::set_indexed<&State::background, kColours, GD_EGA_BACKGROUND_RANGE>;

void clear() {
  replace_with_set_reset();
  graphics(kSetReset, uint8_t(gd_state.background));
  graphics(kBitMask, 0xFF);
  platform::mem_read(kSegment, 0);  // the latches
  platform::mem_fill_bytes(kSegment, 0, 0xFF, kPageBytes);
  graphics(kBitMask, gd_state.mask);
}

void display_enable(uint16_t on) { platform::port_out(kMiscOutputPort, on ? kVideoOn : kVideoOff); }

void select_page() { gd_state.segment = kSegment; }

constexpr gd_driver kTable = {
    .locate = locate,
    .step_up = step_up,
    .step_down = step_down,
    .step_left = step_left,
    .step_right = step_right,
    .put_set = put_set,
    .put_set_styled = modes::styled<put_set, put_background>,
    .put_set_patterned = modes::patterned<put_set, put_background>,
    .put_xor = put_xor,
    .put_xor_styled = modes::styled<put_xor, put_background_after_xor>,
    .put_xor_patterned = modes::patterned<put_xor, put_background_after_xor>,
    .width = kWidth,
    .height = kHeight,
    .set_color = set_color,
    .set_background = set_background,
    .clear = clear,
    .display_enable = display_enable,
    .select_page = select_page,
    .write_mode_changed = write_mode_changed,
};

// --- Initialisation and close ------------------------------------------------

// Loads the registers at the start of a vertical retrace: wait while a
// retrace is under way, then until the next one begins.
void load_registers() {
  while (platform::port_in(kInputStatusPort) & kVerticalRetrace) {
  }
  while (!(platform::port_in(kInputStatusPort) & kVerticalRetrace)) {
  }
  platform::port_out(kMiscOutputPort, kMiscOutput);
  for (uint8_t n = 0; n < sizeof kSequencer; ++n) {
    platform::port_out(kSequencerIndex, n);
    platform::port_out(kSequencerData, kSequencer[n]);
  }
  for (uint8_t n = 0; n < sizeof kCrtc; ++n) {
    platform::port_out(kCrtcIndex, n);
    platform::port_out(kCrtcData, kCrtc[n]);
  }
  for (uint8_t n = 0; n < sizeof kGraphics; ++n) graphics(n, kGraphics[n]);
  for (uint8_t n = 0; n < sizeof kAttributes; ++n) {
    platform::port_in(kInputStatusPort);  // the attribute port expects an index
    platform::port_out(kAttributePort, n);
    platform::port_out(kAttributePort, kAttributes[n]);
  }
  platform::port_out(kAttributePort, kPaletteOn);
  platform::port_out(kMiscOutputPort, kVideoOn);
  platform::port_out(kInputStatusPort, 0x00);
  platform::port_out(kGraphics1Position, 0x00);
  platform::port_out(kGraphics2Position, 0x01);
}

// Block words: drawing colour, background (equal ones are refused as given,
// before either is reduced to its low four bits).
void init(uint16_t submode, const uint16_t* params) {
  if (submode != 0) {
    gd_state.status = GD_EGA_BAD_MODE;
    gd_state.driver.locate();  // (0, 0) in the table still active, as after a bad device
    return;
  }
  install<kTable>();
  const uint16_t colour = params[0], background = params[1];
  set_color(colour);
  if (background == colour) {
    gd_state.status = GD_EGA_SAME_COLORS;
    return;
  }
  set_background(background);
  display_enable(0);
  load_registers();
  select_page();
  locate();
  clear();
  display_enable(1);
}

// Back to a BIOS mode: word 0 of the record.
uint16_t close(const uint16_t* record) {
  platform::bios_set_mode(uint8_t(record[0]));
  return GD_OK;
}

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close};

}  // namespace gfx::ega
