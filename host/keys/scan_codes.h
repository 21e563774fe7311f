// SPDX-License-Identifier: MIT
// The console's extended keys: a key with no character of its own reaches the
// program as 0 followed by its PC scan code. Every front end sends these.
#pragma once
#include <cstdint>

namespace host::scan {

inline constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;
inline constexpr uint8_t kHome = 0x47, kEnd = 0x4F, kInsert = 0x52, kDelete = 0x53;
inline constexpr uint8_t kPageUp = 0x49, kPageDown = 0x51;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
inline constexpr uint8_t kCtrlAt = 0x03;  // Ctrl-@ (Ctrl-Space)

}  // namespace host::scan
