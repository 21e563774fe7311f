// SPDX-License-Identifier: MIT
// The processor's view of the hardware on the running machine: the Z-100's
// ports and planes, and the IBM adapters' ports (their memory is in
// platform/memory.h).
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace platform {

inline constexpr uint16_t kVideoControlPort = 0xD8;
inline constexpr uint16_t kCrtcIndexPort = 0xDC;
inline constexpr uint16_t kCrtcDataPort = 0xDD;

// An OUT to an I/O port, logged in Machine::port_log (when the machine keeps
// logs). Z-100: D8h video control, DCh/DDh CRT controller. CGA: 3D0h/3D1h CRT
// controller, 3D8h mode control, 3D9h colour select; 3DFh the 400-line
// adapter's control. EGA: 3C0h attribute controller, 3C2h miscellaneous
// output, 3C4h/3C5h sequencer, 3CEh/3CFh graphics controller, 3D4h/3D5h CRT
// controller (3CAh, 3CCh and 3DAh take the byte). Other ports take the byte
// and do nothing.
inline void port_out(uint16_t port, uint8_t value);

// An IN from an I/O port: 3DAh the adapters' input status (the read also
// returns the EGA's attribute controller to expecting an index). Ports not
// modelled answer FFh.
uint8_t port_in(uint16_t port);

// A byte of video memory at segment C000h, D000h or E000h (inline: the pixel
// writers make several of these per pixel).
inline uint8_t plane_read(uint16_t segment, uint16_t offset) { return machine().video.read(segment, offset); }
inline void plane_write(uint16_t segment, uint16_t offset, uint8_t value) {
  machine().video.write(segment, offset, value);
}
// A 16-bit word, low byte first at offset (the second byte wraps within the plane).
void plane_write_word(uint16_t segment, uint16_t offset, uint16_t value);
// Fills `words` words from offset 0 of a segment with one value (a string store).
void plane_fill_words(uint16_t segment, uint16_t value, uint32_t words);

namespace detail {
void port_out_device(Machine& m, uint16_t port, uint8_t value);
}

// The EGA decodes its own ports, the rest are the machine's to route. Inline,
// so that a driver's constant port finds its register at compile time: the
// EGA's graphics controller is written for every pixel.
[[gnu::always_inline]] inline void port_out(uint16_t port, uint8_t value) {
  Machine& m = machine();
  if (m.kept_logs()) m.port_log.push_back({port, value});
  if (ibm::Ega::decodes(port)) {
    // Its first mode register turns the monitor to it (blank while video is off).
    if (m.ega.port_out(port, value)) m.show(ibm::Display::kEga);
    return;
  }
  detail::port_out_device(m, port, value);
}

}  // namespace platform
