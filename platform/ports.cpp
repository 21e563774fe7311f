// SPDX-License-Identifier: MIT
#include "platform/ports.h"

#include <cstring>

#include "platform/machine.h"

namespace platform {

namespace {

// Mode control 3D8h: a graphics mode turns the monitor to the CGA; a text
// mode hands it back to the Z-100 console, which the programs write their text to.
void cga_mode(Machine& m, uint8_t value) {
  const ibm::Display d = (value & ibm::cga_mode::kGraphics) ? ibm::Display::kCga : ibm::Display::kZ100;
  m.before_turn(d, value, m.cga400.on());
  m.cga.set_mode(value);
  m.show(d);
}

// 3DFh: the 400-line adapter on turns the monitor to it (while the CGA shows
// graphics); off, back to the CGA.
void cga400_control(Machine& m, uint8_t value) {
  const bool on = value != 0;
  const ibm::Display d = on ? ibm::Display::kCga : m.shown();
  m.before_turn(d, m.cga.mode(), on);
  m.cga400.set_control(value);
  if (on) m.show(ibm::Display::kCga400);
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
    default: break;  // the rest: the byte is only logged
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
  machine().video.fill_words(segment, value, words);
}

}  // namespace platform
