#include "platform/ports.h"

#include <cstring>

#include "platform/machine.h"

namespace platform {

void port_out(uint16_t port, uint8_t value) {
  Machine& m = machine();
  m.port_log.push_back({port, value});
  switch (port) {
    case kVideoControlPort: m.video.set_control(value); break;
    case kCrtcIndexPort: m.crtc.select(value); break;
    case kCrtcDataPort: m.crtc.write_data(value); break;
    default: break;
  }
}

void plane_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
  Video& v = machine().video;
  v.write(segment, offset, uint8_t(value));
  v.write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

void plane_fill_words(uint16_t segment, uint16_t value, uint32_t words) {
  Video& v = machine().video;
  // Each plane written on its own and at most one pass over the segment: the
  // words land in that plane alone, in one go.
  int plane = -1;
  if (segment == kBlueSegment) plane = kBlue;
  if (segment == kRedSegment) plane = kRed;
  if (segment == kGreenSegment) plane = kGreen;
  if (plane >= 0 && v.separate_writes() && words <= kPlaneSize / 2) {
    if (words == 0) return;
    v.mark_drawn();
    uint8_t* bytes = v.plane(Plane(plane)).data();
    const uint8_t low = uint8_t(value), high = uint8_t(value >> 8);
    if (low == high) {
      std::memset(bytes, low, std::size_t(words) * 2);
    } else {
      for (uint32_t i = 0; i < words; ++i) {
        bytes[2 * i] = low;
        bytes[2 * i + 1] = high;
      }
    }
    return;
  }
  uint16_t offset = 0;
  for (uint32_t i = 0; i < words; ++i, offset = uint16_t(offset + 2)) {
    v.write(segment, offset, uint8_t(value));
    v.write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
  }
}

}  // namespace platform
