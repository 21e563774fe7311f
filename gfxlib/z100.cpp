// SPDX-License-Identifier: MIT
// The Z-100 driver: three 64 KiB bit planes, the video control port D8h and
// the CRT controller at DCh/DDh. Submode 0 is 640 x 240, submode 1 640 x 480
// interlaced; both use the same memory layout.
//
// Memory: row r (0 = top of the picture, r = height - 1 - y) starts at r * 128;
// 80 of its 128 bytes are shown. Pixel x is in byte x / 8, bit 80h >> (x % 8).
// Colour bit i is the pixel's bit in plane i; the planes are numbered by their
// segments C000h, E000h, D000h (the console numbers its colours differently).
#include <algorithm>
#include <array>
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"
#include "gfxlib/modes.h"
#include "gfxlib/onebit.h"
#include "gfxlib/palette.h"
#include "gfxlib/state.h"
#include "platform/dos/dos.h"
#include "platform/ports.h"

namespace gfx::z100 {
namespace {

constexpr uint16_t kPlaneSegment[3] = {0xC000, 0xE000, 0xD000};
constexpr uint16_t kRowBytes = 128;
constexpr uint32_t kSegmentWords = 32768;  // a whole 64 KiB segment

// Port D8h, bits active low: 78h shows all three planes with separate writes
// and keeps video memory reachable; 77h blanks every plane.
constexpr uint8_t kVideoOn = 0x78;
constexpr uint8_t kVideoOff = 0x77;

constexpr uint16_t kWidth = 640;
constexpr uint16_t kRows0 = 240;  // submode 0
constexpr uint16_t kRows1 = 480;  // submode 1
constexpr uint16_t kColours = 8;

// CRT controller registers 0..9. Submode 0: 15 character rows of 16 lines;
// register 8 (interlace) is the option of the last submode-0 initialisation
// and keeps it for later ones. Submode 1: interlace sync and video (R8 = 3),
// 30 rows of 16 lines.
constexpr std::array<uint8_t, 10> kCrtcSubmode0 = {0x71, 0x50, 0x59, 0x39, 0x0F,
                                                  0x02, 0x0F, 0x0F, 0x00, 0x0F};
constexpr std::array<uint8_t, 10> kCrtcSubmode1 = {0x6F, 0x50, 0x58, 0x39, 0x1F,
                                                  0x06, 0x1E, 0x1E, 0x03, 0x0E};
constexpr std::size_t kInterlaceRegister = 8;
platform::RunState<std::array<uint8_t, 10>> crtc_submode0{kCrtcSubmode0};

// The console's colour digit for each library colour (the console has blue in
// bit 0, red in bit 1, green in bit 2).
constexpr char kConsoleDigits[kColours + 1] = "01452367";

// Console sequences, '$'-terminated for the DOS print-string service.
// ESC x 5: cursor off.
constexpr char kGraphicsStart[] = {0x1B, 'x', '5', '$', 0};
// ESC z (reset the console), ESC m f b (text colours), ESC E (clear the screen).
constexpr std::size_t kCloseForeground = 4, kCloseBackground = 5;
constexpr char kCloseSequence[] = {0x1B, 'z', 0x1B, 'm', '7', '0', 0x1B, 'E', '$', 0};

// --- Pixel writers -----------------------------------------------------------

// The planes of colour bits 0, 1 and 2, in the order the writers take them.
constexpr platform::PlaneOrder kPlaneOrder = {platform::kBlue, platform::kGreen, platform::kRed};

// The colour writers, one for each colour as data: the mask's bits set in the
// planes of the colour's 1 bits and cleared in the others, each plane's fill
// FFh or 00h.
constexpr platform::PlaneFills fills_of(unsigned c) {
  return {uint8_t(c & 1 ? 0xFF : 0), uint8_t(c & 2 ? 0xFF : 0), uint8_t(c & 4 ? 0xFF : 0)};
}
constexpr platform::PlaneFills kColourFills[kColours] = {fills_of(0), fills_of(1), fills_of(2), fills_of(3),
                                                         fills_of(4), fills_of(5), fills_of(6), fills_of(7)};

// The colours are below 8 once this driver has set them; the mask keeps the
// lookup inside the table even if another device's encoding was left there.
inline void put_colour(uint16_t colour) {
  platform::machine().video.paint<kPlaneOrder>(gd_state.offset, gd_state.mask, kColourFills[colour & 7]);
}

Z100_NEVER_YIELDS void put_set() { put_colour(gd_state.colour); }
Z100_NEVER_YIELDS void put_background() { put_colour(gd_state.background); }

Z100_NEVER_YIELDS void put_xor() { platform::machine().video.invert<kPlaneOrder>(gd_state.offset, gd_state.mask); }

// --- Colours, screen, video --------------------------------------------------

constexpr ColourOp set_color = palette::set_indexed<&State::colour, kColours, GD_Z100_COLOR_RANGE>;
constexpr ColourOp set_background = palette::set_indexed<&State::background, kColours, GD_Z100_BACKGROUND_RANGE>;

void clear() {
  for (unsigned plane = 0; plane < 3; ++plane) {
    const uint16_t fill = (gd_state.background >> plane) & 1 ? 0xFFFF : 0x0000;
    platform::plane_fill_words(kPlaneSegment[plane], fill, kSegmentWords);
  }
}

void display_enable(uint16_t on) {
  platform::port_out(platform::kVideoControlPort, on ? kVideoOn : kVideoOff);
}

// The table of a submode, by its rows: submode 0 has 240, submode 1 480.
template <uint16_t Rows>
constexpr gd_driver kTable = {
    .locate = onebit::locate_rows<kRowBytes, Rows>,
    .step_up = onebit::step_up_rows<kRowBytes>,
    .step_down = onebit::step_down_rows<kRowBytes>,
    .step_left = onebit::step_left,
    .step_right = onebit::step_right,
    .put_set = put_set,
    .put_set_styled = modes::styled<put_set, put_background>,
    .put_set_patterned = modes::patterned<put_set, put_background>,
    .put_xor = put_xor,
    .put_xor_styled = modes::styled<put_xor, put_background>,
    .put_xor_patterned = modes::patterned<put_xor, put_background>,
    .width = kWidth,
    .height = Rows,
    .set_color = set_color,
    .set_background = set_background,
    .clear = clear,
    .display_enable = display_enable,
};

// --- Initialisation and close ------------------------------------------------

// Registers 9 down to 0: index to DCh, then the value to DDh.
void program_crtc(const std::array<uint8_t, 10>& values) {
  for (std::size_t n = values.size(); n-- > 0;) {
    platform::port_out(platform::kCrtcIndexPort, uint8_t(n));
    platform::port_out(platform::kCrtcDataPort, values[n]);
  }
}

// Block words: drawing colour, background colour, interlace option (submode 0).
void configure(uint16_t submode, const uint16_t* params) {
  const uint16_t colour = params[0], background = params[1];
  if (colour >= kColours) {
    gd_state.status = GD_Z100_BAD_COLOR;
    return;
  }
  if (background >= kColours) {
    gd_state.status = GD_Z100_BAD_BACKGROUND;
    return;
  }
  if (background == colour) {
    gd_state.status = GD_Z100_SAME_COLORS;
    return;
  }
  set_color(colour);
  set_background(background);
  const std::array<uint8_t, 10>* crtc = &kCrtcSubmode1;
  if (submode == 0) {
    install<kTable<kRows0>>();  // its own height, before the interlace check
    const uint16_t interlace = params[2];
    if (interlace >= 2) {
      gd_state.status = GD_Z100_BAD_INTERLACE;
      return;
    }
    crtc_submode0[kInterlaceRegister] = uint8_t(interlace);
    crtc = &crtc_submode0;
  }
  platform::dos_print_string(kGraphicsStart);
  display_enable(0);  // blank while the controller is reprogrammed
  program_crtc(*crtc);
  clear();
  display_enable(1);
}

void init(uint16_t submode, const uint16_t* params) {
  if (submode >= 2) {
    gd_state.status = GD_Z100_BAD_MODE;
    gd_state.driver.locate();  // (0, 0) in the table still active, as after a bad device
    return;
  }
  // Submode 1's table for both: submode 0 puts its own in its place once the
  // colours have passed.
  install<kTable<kRows1>>();
  configure(submode, params);
  // The current point is (0, 0); give it its address so that a line drawn
  // before any move or plot starts there.
  gd_state.driver.locate();
}

// Record words: text colour, text background, register-8 flag.
uint16_t close(const uint16_t* record) {
  uint16_t result = GD_OK;
  char sequence[sizeof kCloseSequence];
  std::copy(std::begin(kCloseSequence), std::end(kCloseSequence), sequence);
  const uint16_t text = record[0];
  if (text >= kColours) {
    result = GD_Z100_TEXT_BAD_COLOR;  // the background is not examined
  } else {
    const uint16_t text_background = record[1];
    if (text_background >= kColours) {
      result = GD_Z100_TEXT_BAD_BACKGROUND;
    } else if (kConsoleDigits[text] == kConsoleDigits[text_background]) {
      result = GD_Z100_TEXT_SAME_COLORS;
    } else {
      sequence[kCloseForeground] = kConsoleDigits[text];
      sequence[kCloseBackground] = kConsoleDigits[text_background];
    }
  }
  // On a colour failure the sequence keeps white on black.
  platform::dos_print_string(sequence);
  const uint16_t r8_flag = record[2];
  if (r8_flag >= 2) return GD_Z100_BAD_R8_FLAG;
  if (r8_flag == 1) {
    platform::port_out(platform::kCrtcIndexPort, kInterlaceRegister);
    platform::port_out(platform::kCrtcDataPort, 1);
  }
  return result;
}

}  // namespace

extern const Device device;
constexpr Device device = {.init = init, .close = close};

}  // namespace gfx::z100
