// SPDX-License-Identifier: MIT
// What the CGA driver and the 400-line driver share: the CGA ports, the
// two-bit steps, the pixel writers, the colour setters, the CRT controller
// load and the text restore of close. Both keep a pixel as bits of a byte at
// the current offset of the video segment (B800h for the CGA, B000h for the
// 400-line adapter), and their colours as byte patterns that repeat the colour
// in every pixel field of a byte.
#pragma once
#include <array>
#include <cstdint>

#include "gfxlib/driver.h"
#include "gfxlib/modes.h"

namespace gfx::cgacommon {

// CGA ports. The CRT controller answers at 3D0h/3D1h (index, data).
inline constexpr uint16_t kCrtcIndexPort = 0x3D0;
inline constexpr uint16_t kCrtcDataPort = 0x3D1;
// Mode control: 01h 80-column text, 02h graphics, 04h black and white,
// 08h video on, 10h 640-dot graphics, 20h blink.
inline constexpr uint16_t kModeControlPort = 0x3D8;
// Colour select: bits 0..3 border (text) or background (320 x 200) or
// foreground (640 x 200); 10h intense; 20h palette 1 in 320 x 200.
inline constexpr uint16_t kColourSelectPort = 0x3D9;
// The 400-line adapter's own register: 16h switches it on, 00h off.
inline constexpr uint16_t kExtensionPort = 0x3DF;

inline constexpr uint16_t kCgaSegment = 0xB800;

// CRT controller registers 0..11.
using CrtcTable = std::array<uint8_t, 12>;
inline constexpr std::size_t kInterlaceRegister = 8;
// Register 8 as it is filled in: 2, or 1 for an interlaced display.
inline constexpr uint8_t interlace_value(uint16_t interlaced) { return interlaced == 1 ? 1 : 2; }
// Writes registers 11 down to 0: the index to 3D0h, then the value to 3D1h.
void write_crtc(const CrtcTable& table);

// Two-bit pixels: masks C0h, 30h, 0Ch, 03h for x mod 4 = 0..3.
inline uint8_t two_bit_mask(uint16_t x) { return uint8_t(0xC0u >> ((x & 3) * 2)); }
// x + 1 and x - 1 by two-bit fields: the mask rotates by two bits and the
// offset moves when it wraps (03h to C0h going right, C0h to 03h going left).
void step_right2();
void step_left2();

// Writers of write modes 0..5, on the mask bits of the byte at the current
// offset: put_set takes the drawing colour's bits, the background writer the
// background's, put_xor inverts (in four colours c becomes 3 - c).
Z100_NEVER_YIELDS void put_set();
Z100_NEVER_YIELDS void put_background();
Z100_NEVER_YIELDS void put_xor();
inline constexpr Op put_set_styled = modes::styled<put_set, put_background>;
inline constexpr Op put_set_patterned = modes::patterned<put_set, put_background>;
inline constexpr Op put_xor_styled = modes::styled<put_xor, put_background>;
inline constexpr Op put_xor_patterned = modes::patterned<put_xor, put_background>;

// Colour setters: a colour out of range warns and keeps its low bits; the
// pattern repeats it (four colours: c x 55h; two colours: FFh or 00h).
void set_color4(uint16_t colour);
void set_background4(uint16_t colour);
void set_color2(uint16_t colour);
void set_background2(uint16_t colour);

// Close: an 80 x 25 or 40 x 25 colour or black-and-white text screen in the
// video segment from a restore record (text colour, background, border,
// bright backgrounds, 80 columns, black and white, interlace). Returns the
// status.
uint16_t text_restore(const uint16_t* record);

}  // namespace gfx::cgacommon
