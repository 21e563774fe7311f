// The device table: the driver behind each device code. A device whose driver
// this build does not carry has a null row, which initialisation refuses as
// GD_BAD_DEVICE and close as GD_BAD_CLOSE_DEVICE. A new driver is one file
// defining its `device` and one row here.
#include "gfxlib/driver.h"

namespace gfx {

namespace z100 {
extern const Device device;
}

namespace {

// Indexed by device code + 1.
constexpr const Device* kDevices[] = {
    nullptr,        // -1 GD_DEV_BIOS
    nullptr,        //  0 GD_DEV_CGA
    &z100::device,  //  1 GD_DEV_Z100
    nullptr,        //  2 GD_DEV_CGA400
    nullptr,        //  3 GD_DEV_EGA
};
constexpr uint16_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

}  // namespace

const Device* device_for(int16_t code) {
  // Unsigned: a code below -1 wraps to a large index and is refused too.
  const uint16_t index = uint16_t(code + 1);
  return index < kDeviceCount ? kDevices[index] : nullptr;
}

void reset_devices() {
  for (const Device* d : kDevices)
    if (d) d->reset();
}

}  // namespace gfx
