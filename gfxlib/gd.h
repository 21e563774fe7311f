// SPDX-License-Identifier: MIT
// The graphics device library: one active display device behind a table of
// driver operations, a fixed set of entry points, and a 16-bit status word
// stored after every entry at a location the caller registers at initialisation.
//
// Arguments are 16-bit. Coordinates are unsigned in every bounds check: column 0
// is the left edge, row 0 the bottom row. No entry returns a value; results go
// to the caller's words and to the status location.
//
// Installed as <z100gfx/gd.h>, for C (C99 on) and C++ alike: the entries have
// C linkage, and the codes are enumerators, typed in C++ (GD_OK is a uint16_t,
// GD_DEV_BIOS an int16_t) and plain int constants in C.
// A guard by name, not #pragma once: the same header is reached as itself
// and as its copy under include/z100gfx/ in the build folder.
#ifndef Z100GFX_GD_H
#define Z100GFX_GD_H
#include <stdint.h>

// An enumeration of the given underlying type in C++, a plain one in C.
#ifndef Z100GFX_ENUM
#ifdef __cplusplus
#define Z100GFX_ENUM(type) enum : type
#else
#define Z100GFX_ENUM(type) enum
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Status codes.
Z100GFX_ENUM(uint16_t) {
  GD_OK = 0x00,
  GD_BAD_DEVICE = 0x01,
  GD_CGA_BAD_MODE = 0x02,
  GD_CGA_BAD_COLOR = 0x03,
  GD_CGA_BAD_BACKGROUND = 0x04,
  GD_CGA_BAD_SELECT = 0x05,
  GD_CGA_BAD_PALETTE = 0x06,
  GD_CGA_BAD_INTERLACE = 0x07,
  GD_CGA_SAME_COLORS = 0x08,
  GD_CGA_COLOR_RANGE = 0x0A,
  GD_X_CLAMPED = 0x0C,
  GD_Y_CLAMPED = 0x0D,
  GD_MOVE_X_CLAMPED = 0x0E,
  GD_MOVE_Y_CLAMPED = 0x0F,
  GD_LINE_X_CLAMPED = 0x10,
  GD_LINE_Y_CLAMPED = 0x11,
  GD_NOT_INITIALISED = 0x12,
  GD_BAD_WRITE_MODE = 0x13,
  GD_BAD_OPAQUE_FLAG = 0x14,
  GD_TEXT_BAD_COLOR = 0x15,
  GD_TEXT_BAD_BACKGROUND = 0x16,
  GD_TEXT_BAD_BORDER = 0x17,
  GD_TEXT_BAD_BRIGHT = 0x18,
  GD_TEXT_BAD_COLUMNS = 0x19,
  GD_TEXT_BAD_MONO = 0x1A,
  GD_TEXT_BAD_INTERLACE = 0x1B,
  GD_TEXT_SAME_COLORS = 0x1C,
  GD_CGA640_BAD_SELECT = 0x26,
  GD_CGA640_BAD_INTERLACE = 0x27,
  GD_Z100_COLOR_RANGE = 0x28,
  GD_Z100_BACKGROUND_RANGE = 0x29,
  GD_BAD_CLOSE_DEVICE = 0x2A,
  GD_Z100_TEXT_SAME_COLORS = 0x2B,
  GD_Z100_TEXT_BAD_COLOR = 0x2C,
  GD_Z100_TEXT_BAD_BACKGROUND = 0x2D,
  GD_Z100_BAD_R8_FLAG = 0x2E,
  GD_Z100_BAD_MODE = 0x2F,
  GD_Z100_BAD_COLOR = 0x30,
  GD_Z100_BAD_BACKGROUND = 0x31,
  GD_Z100_SAME_COLORS = 0x32,
  GD_Z100_BAD_INTERLACE = 0x33,
  GD_CGA400_BAD_MODE = 0x34,
  GD_CGA400_BAD_COLOR = 0x35,
  GD_CGA400_BAD_BACKGROUND = 0x36,
  GD_CGA400_BAD_SELECT = 0x37,
  GD_CGA400_BAD_PALETTE = 0x38,
  GD_CGA400_SAME_COLORS = 0x39,
  GD_CGA640_BACKGROUND_RANGE = 0x3A,
  GD_CGA640_COLOR_RANGE = 0x3B,
  GD_BIOS_SAME_COLORS = 0x40,
  GD_EGA_SAME_COLORS = 0x41,
  GD_EGA_BACKGROUND_RANGE = 0x42,
  GD_EGA_COLOR_RANGE = 0x43,
  GD_EGA_BAD_MODE = 0x44,
  GD_BAD_DEFAULT_DEVICE = 0x48,
  GD_BAD_DEFAULT_VARIANT = 0x49,
  GD_BAD_INTERLACE_ARG = 0x4A,
  GD_BAD_DISPLAY = 0x4B,
  GD_BAD_DISPLAY_VARIANT = 0x4C,
};

// Device codes.
Z100GFX_ENUM(int16_t) {
  GD_DEV_BIOS = -1,   // any display mode, drawn through the BIOS video service
  GD_DEV_CGA = 0,     // IBM Color Graphics Adapter, registers driven directly
  GD_DEV_Z100 = 1,    // Z-100 colour bit planes and CRT controller
  GD_DEV_CGA400 = 2,  // 640 x 400 four-colour adapter on the CGA ports
  GD_DEV_EGA = 3,     // IBM Enhanced Graphics Adapter, registers driven directly
};

// The parameter block read by initialisation: five words, meaning by device.
enum { GD_PARAMS_WORDS = 5 };
typedef uint16_t gd_params[GD_PARAMS_WORDS];
// The restore record read by close: seven words, meaning by device.
enum { GD_RESTORE_WORDS = 7 };
typedef uint16_t gd_restore[GD_RESTORE_WORDS];

// Initialise and close. The initialise entries register `status` as the
// location for every later entry's status (a null location: nothing stored)
// and need no active device; the close entries need one. Device codes outside
// -1..3 answer GD_BAD_DEVICE on initialisation and GD_BAD_CLOSE_DEVICE on
// close, and change nothing.
void gd_init_default(int16_t device, int16_t variant, int16_t interlace, uint16_t* status);
void gd_init_display(int16_t display, int16_t variant, uint16_t* status);
void gd_init(int16_t device, int16_t submode, const uint16_t* params, uint16_t* status);
void gd_close_default(void);
void gd_close_display(void);
void gd_close(int16_t device, const uint16_t* restore);

// Every entry below needs an active device (else GD_NOT_INITIALISED, and
// nothing happens), except the keyboard entries and gd_polar. Result addresses
// point to words of the caller's.

// Points and colours.
void gd_plot(int16_t x, int16_t y);
void gd_set_color(int16_t colour);
void gd_set_background(int16_t colour);

// Keyboard: need no initialisation and leave the status word unchanged.
void gd_read_key(uint16_t* key);    // waits; high byte 1 for an extended key
void gd_key_ready(uint16_t* ready); // FFFFh when a key is waiting, else 0

// Size, move and clear.
void gd_get_max(uint16_t* max_x, uint16_t* max_y);
void gd_move(int16_t x, int16_t y);
void gd_clear(void);

// Write mode, line style and fill pattern.
void gd_set_write_mode(int16_t mode, int16_t opaque);
void gd_set_line_style(int16_t style, uint16_t* previous);
void gd_get_style_solid(uint16_t* solid);
void gd_set_fill_pattern(const uint16_t* rows);  // 16 words, row 0 first
void gd_get_pattern_solid(uint16_t* solid);

// Lines and polar offsets. gd_polar needs no initialisation and leaves the
// status word unchanged; its offsets are signed words.
void gd_line_to(int16_t x, int16_t y);
void gd_polar(int16_t r, int16_t angle, uint16_t* x_offset, uint16_t* y_offset);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // Z100GFX_GD_H
