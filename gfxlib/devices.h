// SPDX-License-Identifier: MIT
// The device table: one row a device code, from GD_DEV_BIOS (-1) up, naming
// the driver behind the code and what the frame's built-in entries take for
// it: gd_init_default's parameter blocks, one a variant, and gd_close_default's
// restore record. A code outside the table has no row, which initialisation
// refuses as GD_BAD_DEVICE and close as GD_BAD_CLOSE_DEVICE; the frame's
// bounds are the table's. Each driver is one file defining its `device`, and
// one row here. Private to the library.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "gfxlib/driver.h"
#include "gfxlib/gd.h"

namespace gfx {

namespace bios {
extern const Device device;
}
namespace cga {
extern const Device device;
}
namespace z100 {
extern const Device device;
}
namespace cga400 {
extern const Device device;
}
namespace ega {
extern const Device device;
}

// A built-in parameter block of gd_init_default: the submode it initialises,
// its five words, and the word that the interlace argument is written into
// before use (-1: the argument is not stored). The block keeps the argument
// for later calls of the run.
struct DefaultBlock {
  uint16_t submode = 0;
  int interlace_word = -1;
  uint16_t block[GD_PARAMS_WORDS] = {};
};
inline constexpr std::size_t kMostVariants = 2;

struct DeviceRow {
  int16_t code;
  const Device* driver;
  // gd_init_default's variants 0 .. variants - 1 of the device, and the record
  // gd_close_default closes it with. A device with no variants is refused by
  // both (GD_BAD_DEFAULT_DEVICE, GD_BAD_CLOSE_DEVICE).
  uint16_t variants = 0;
  std::array<DefaultBlock, kMostVariants> defaults = {};
  uint16_t close_record[GD_RESTORE_WORDS] = {};
};

inline constexpr DeviceRow kDevices[] = {
    {.code = GD_DEV_BIOS, .driver = &bios::device},
    {.code = GD_DEV_CGA,
     .driver = &cga::device,
     .variants = 2,
     .defaults = {{{.submode = 0, .interlace_word = 4, .block = {3, 0, 0, 0, 0}},     // 320 x 200
                   {.submode = 1, .interlace_word = 1, .block = {7, 0, 0, 0, 0}}}},  // 640 x 200
     .close_record = {7, 0, 0, 0, 1, 0, 0}},  // white on black text, 80 columns
    {.code = GD_DEV_Z100,
     .driver = &z100::device,
     .variants = 2,
     .defaults = {{{.submode = 0, .interlace_word = 2, .block = {7, 0, 0, 0, 0}},  // 640 x 240
                   {.submode = 1, .block = {7, 0, 0, 0, 0}}}},                     // 640 x 480
     .close_record = {7, 0, 0, 0, 0, 0, 0}},
    {.code = GD_DEV_CGA400,
     .driver = &cga400::device,
     .variants = 1,
     .defaults = {{{.submode = 0, .block = {3, 0, 0, 0, 0}}}},
     .close_record = {7, 0, 0, 0, 1, 0, 0}},
    {.code = GD_DEV_EGA,
     .driver = &ega::device,
     .variants = 1,
     .defaults = {{{.submode = 0, .block = {3, 0, 0, 0, 0}}}},
     .close_record = {3, 0, 0, 0, 0, 0, 0}},  // BIOS mode 3
};
inline constexpr std::size_t kDeviceCount = std::size(kDevices);

// Row i holds code i - 1, and each row's variants fit it.
static_assert([] {
  for (std::size_t i = 0; i < kDeviceCount; ++i)
    if (kDevices[i].code != int(i) - 1 || kDevices[i].variants > kMostVariants) return false;
  return true;
}());

// The row of a device code, or null when the code is outside the table.
inline const DeviceRow* device_row(int16_t code) {
  // Unsigned: a code below -1 wraps to a large index and is refused too.
  const uint16_t index = uint16_t(code + 1);
  return index < kDeviceCount ? &kDevices[index] : nullptr;
}

}  // namespace gfx
