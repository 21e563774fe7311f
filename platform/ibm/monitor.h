// SPDX-License-Identifier: MIT
// Which display the one monitor shows.
#pragma once
#include <cstdint>

namespace platform::ibm {

// The Z-100's own video (planes and console) or one of the IBM adapters.
enum class Display : uint8_t { kZ100, kCga, kCga400, kEga };

}  // namespace platform::ibm
