// SPDX-License-Identifier: MIT
// The device table: the driver behind each device code -1..3. A code outside
// the table has no row, which initialisation refuses as GD_BAD_DEVICE and close
// as GD_BAD_CLOSE_DEVICE. Each driver is one file defining its `device` and
// one row here.
#include "gfxlib/driver.h"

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

namespace {

// Indexed by device code + 1.
constexpr const Device* kDevices[] = {
    &bios::device,    // -1 GD_DEV_BIOS
    &cga::device,     //  0 GD_DEV_CGA
    &z100::device,    //  1 GD_DEV_Z100
    &cga400::device,  //  2 GD_DEV_CGA400
    &ega::device,     //  3 GD_DEV_EGA
};
constexpr uint16_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

}  // namespace

const Device* device_for(int16_t code) {
  // Unsigned: a code below -1 wraps to a large index and is refused too.
  const uint16_t index = uint16_t(code + 1);
  return index < kDeviceCount ? kDevices[index] : nullptr;
}

}  // namespace gfx
