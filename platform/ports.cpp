// SPDX-License-Identifier: MIT
#include "platform/ports.h"

#include <cstring>

#include "platform/machine.h"

namespace platform {

namespace {

// Mode control 3D8h: a graphics mode turns the monitor to the CGA; a text
// mode hands it back to the Z-100 console, which the programs write their text to.
void cga_mode(Machine& m, uint8_t value) {
  m.cga.set_mode(value);
  m.show((value & ibm::cga_mode::kGraphics) ? ibm::Display::kCga : ibm::Display::kZ100);
}

void cga400_control(Machine& m, uint8_t value) {
  m.cga400.set_control(value);
  if (m.cga400.on()) m.show(ibm::Display::kCga400);
}

}  // namespace

void detail::port_out_device(Machine& m, uint16_t port, uint8_t value) {
  switch (port) {
    case kVideoControlPort:
      // The Z-100's own switch: the monitor turns back to its video.
      m.video.set_control(value);
      m.show(ibm::Display::kZ100);
      break;
    case kCrtcIndexPort: m.crtc.select(value); break;
    case kCrtcDataPort: m.crtc.write_data(value); break;

    case ibm::kCgaCrtcIndexPort: m.cga.crtc.select(value); break;
    case ibm::kCgaCrtcDataPort: m.cga.crtc.write_data(value); break;
    case ibm::kCgaModePort: cga_mode(m, value); break;
    case ibm::kCgaColourPort: m.cga.set_colour_select(value); break;
    case ibm::kCga400ControlPort: cga400_control(m, value); break;

    case ibm::kEgaAttributePort: m.ega.attribute_write(value); break;
    case ibm::kEgaMiscPort:
      // The EGA's first mode register: the monitor turns to it, blank while video is off.
      m.ega.set_misc(value);
      m.show(ibm::Display::kEga);
      break;
    case ibm::kEgaSequencerIndexPort: m.ega.sequencer.select(value); break;
    case ibm::kEgaSequencerDataPort: m.ega.sequencer.write_data(value); break;
    case ibm::kEgaCrtcIndexPort: m.ega.crtc.select(value); break;
    case ibm::kEgaCrtcDataPort: m.ega.crtc.write_data(value); break;
    default: break;  // 3CAh, 3CCh, 3DAh and the rest: the byte is only logged
  }
}

uint8_t port_in(uint16_t port) {
  Machine& m = machine();
  switch (port) {
    case ibm::kEgaStatusPort: return m.ega.input_status();
    default: return 0xFF;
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
    v.note_drawn();
    const uint8_t low = uint8_t(value), high = uint8_t(value >> 8);
    if (low == high) {
      v.fill(Plane(plane), 0, std::size_t(words) * 2, low);
    } else {
      uint8_t* const bytes = v.change(Plane(plane), 0, std::size_t(words) * 2);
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
