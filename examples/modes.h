// SPDX-License-Identifier: MIT
// The library's modes as gfx-example draws them, one row each: its name on
// the command line, its title, how the example initialises and closes it, and
// the colours of its card. The one list of the modes: gfx-example, its help
// and its errors, the library's tests and its benchmark take theirs from here,
// and the example's test holds the completion, its manual page and
// examples/README.md to it.
//
// It uses nothing but the library header, as a program built against the
// installed package does.
#pragma once
#include <cstdint>

#include <z100gfx/gd.h>

namespace gfx_example {

// The colours a card uses, by role, as numbers of the device.
struct Colours {
  int16_t background, frame, block, line, opaque, band, pattern, under_pattern, star, ring;
};

struct Mode {
  const char* name;
  const char* title;
  void (*init)(uint16_t* status);  // the status location, as the library takes it
  int16_t close_device;
  uint16_t record[GD_RESTORE_WORDS];
  Colours colours;
};

// Z-100 colours: one bit per plane (C000h, E000h, D000h): 1 blue, 2 green,
// 4 red. The EGA's first eight are the same; 8..15 are their bright forms.
inline constexpr Colours kEightColours = {1, 7, 6, 5, 4, 3, 6, 5, 2, 7};
inline constexpr Colours kSixteenColours = {1, 15, 14, 13, 12, 3, 14, 5, 10, 15};
// CGA palette 1: 1 cyan, 2 magenta, 3 white, on the colour-select background.
inline constexpr Colours kFourColours = {0, 3, 1, 2, 0, 1, 3, 2, 1, 3};
inline constexpr Colours kTwoColours = {0, 1, 1, 0, 0, 1, 1, 0, 1, 1};

// Records: the Z-100's white on black console; CGA text, white on black, 80
// columns; BIOS mode 3.
#define Z100_TEXT {7, 0, 0, 0, 0, 0, 0}
#define CGA_TEXT {7, 0, 0, 0, 1, 0, 0}
#define BIOS_TEXT {3, 0, 0, 0, 0, 0, 0}

inline constexpr Mode kModes[] = {
    {"z100-240", "Z-100 640 x 240", [](uint16_t* status) { gd_init_display(2, 1, status); }, GD_DEV_Z100,
     Z100_TEXT, kEightColours},
    {"z100-480", "Z-100 640 x 480 interlaced", [](uint16_t* status) { gd_init_default(GD_DEV_Z100, 1, 1, status); },
     GD_DEV_Z100, Z100_TEXT, kEightColours},
    {"cga-320", "CGA 320 x 200", [](uint16_t* status) { gd_init_display(0, 1, status); }, GD_DEV_CGA, CGA_TEXT,
     kFourColours},
    {"cga-640", "CGA 640 x 200",
     [](uint16_t* status) {
       const uint16_t block[GD_PARAMS_WORDS] = {15, 0, 0, 0, 0};  // white on black
       gd_init(GD_DEV_CGA, 1, block, status);
     },
     GD_DEV_CGA, CGA_TEXT, kTwoColours},
    {"cga-400", "400-line 640 x 400",
     [](uint16_t* status) {
       const uint16_t block[GD_PARAMS_WORDS] = {3, 0, 0, 1, 0};  // palette 1 on black
       gd_init(GD_DEV_CGA400, 0, block, status);
     },
     GD_DEV_CGA400, CGA_TEXT, kFourColours},
    {"ega", "EGA 640 x 350", [](uint16_t* status) { gd_init_display(1, 1, status); }, GD_DEV_EGA, BIOS_TEXT,
     kSixteenColours},
    {"bios-4", "BIOS mode 4", [](uint16_t* status) { gd_init_display(0, 0, status); }, GD_DEV_BIOS, BIOS_TEXT,
     kFourColours},
    {"bios-10h", "BIOS mode 10h", [](uint16_t* status) { gd_init_display(1, 0, status); }, GD_DEV_BIOS, BIOS_TEXT,
     kSixteenColours},
};

#undef Z100_TEXT
#undef CGA_TEXT
#undef BIOS_TEXT

}  // namespace gfx_example
