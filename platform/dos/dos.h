// SPDX-License-Identifier: MIT
// The MS-DOS services (int 21h) the programs call, on the running machine.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace platform {

// 0Bh: FFh if a character is waiting on standard input, else 00h; consumes
// nothing. Called once per point: inline, a nanosecond or two.
inline uint8_t dos_input_status() { return machine().keyboard.ready() ? 0xFF : 0x00; }
// 08h: waits for one character and returns it unechoed; at end of input, 1Ah.
uint8_t dos_read_key();
// 09h: every byte before the '$' goes to the console, in order.
void dos_print_string(const char* text);
// 2Ah and 2Ch.
DosDate dos_get_date();
DosTime dos_get_time();
// 44h functions 00h and 01h on a handle (only handle 0, standard input, is kept).
uint16_t dos_get_device_info(uint16_t handle);
void dos_set_device_info(uint16_t handle, uint16_t info);
inline constexpr uint16_t kDeviceRaw = 0x20;
// 4Ch: ends the program with this status, from any depth.
[[noreturn]] void dos_exit(uint8_t status);

// Standard output to the console: the emulated console acts on the bytes and
// the host is shown them, byte for byte, as they are (no translation here).
void console_out(std::string_view bytes);

}  // namespace platform
