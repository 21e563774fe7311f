// SPDX-License-Identifier: MIT
// What the BIOS video service remembers between calls.
#pragma once
#include <cstdint>

namespace platform::ibm {

inline constexpr uint8_t kNoMode = 0xFF;

struct BiosData {
  uint8_t mode = kNoMode;  // the mode last set by the service; none at power-up
  uint8_t page = 0;        // the active display page

  void reset() { *this = BiosData{}; }
};

}  // namespace platform::ibm
