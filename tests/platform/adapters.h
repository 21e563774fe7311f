// SPDX-License-Identifier: MIT
// Test support for the IBM adapters: a fresh machine per case, and the
// colours a frame shows.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/frame.h"
#include "platform/machine.h"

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

}  // namespace adapters
