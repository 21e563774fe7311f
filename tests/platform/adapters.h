// SPDX-License-Identifier: MIT
// Test support for the IBM adapters: a fresh machine per case, and the
// colours a frame shows.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/bios.h"
#include "platform/displays.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace adapters {

// A configuration that keeps the port and BIOS logs, which the tests read.
inline platform::MachineConfig logged() {
  platform::MachineConfig c;
  c.keep_logs = true;
  return c;
}

// Runs `body` on a fresh machine with no host, keeping its logs.
inline void on_fresh_machine(const std::function<void(platform::Machine&)>& body) {
  platform::Machine m(logged(), nullptr, nullptr);
  m.run([&] {
    body(m);
    return 0;
  });
}

inline platform::Frame frame_of(const platform::Machine& m) {
  platform::Frame f;
  platform::render_frame(m, f);
  return f;
}

// The colour of pixel (x, y), y counted from the top.
inline platform::Rgb pixel(const platform::Frame& f, unsigned x, unsigned y) {
  return f.rgb(std::size_t(y) * f.width + x);
}

inline constexpr platform::Rgb kBlack{0x00, 0x00, 0x00};

inline void set_mode(uint8_t mode) {
  platform::BiosRegs r{0x00, mode, 0, 0, 0, 0};
  platform::bios_video(r);
}

// What a program does, on a fresh machine, to have the monitor show display
// d in a picture mode: the tests that go through every row of the display
// table (platform/displays.h) take each display's steps from here, and the
// compiler sees that no display is left out.
inline void show_display(platform::ibm::Display d) {
  switch (d) {
    case platform::ibm::Display::kZ100: platform::port_out(0xD8, 0x78); break;  // the planes shown
    case platform::ibm::Display::kCga: set_mode(0x06); break;
    case platform::ibm::Display::kCga400:
      platform::port_out(0x3D8, 0x2B);
      platform::port_out(0x3DF, 0x16);
      break;
    case platform::ibm::Display::kEga: set_mode(0x10); break;
  }
}

// A processor's write of one byte of display d's memory (offset 0: of plane 0
// and the EGA's map-mask planes).
inline void write_memory_of(platform::ibm::Display d, uint8_t value) {
  switch (d) {
    case platform::ibm::Display::kZ100: platform::plane_write(0xC000, 0, value); break;
    case platform::ibm::Display::kCga: platform::mem_write(0xB800, 0, value); break;
    case platform::ibm::Display::kCga400: platform::mem_write(0xB000, 0, value); break;
    case platform::ibm::Display::kEga: platform::mem_write(0xA000, 0, value); break;
  }
}

}  // namespace adapters
