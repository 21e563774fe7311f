// SPDX-License-Identifier: MIT
// The banner and the parameter dialogue that both explorer programs show.
#pragma once
#include <cstdint>

#include "mandelbrot/escape.h"
#include "platform/dos/dos.h"

namespace mandelbrot {

// The banner, then one key, discarded whatever it is.
void show_banner();

// DOS input status, sign-extended: -1 when a key is waiting, 0 when none is.
// Inline: called once per point.
inline int16_t key_waiting() { return int16_t(int8_t(platform::dos_input_status())); }

// Asks for ACORNER, BCORNER and SIDE in turn, each with its default, and
// echoes each value as it then stands.
void ask_parameters(Parameters& p);

// "depress any key to continue" and one key: the first last key.
uint8_t wait_to_continue();

// Z or z: the stop key.
inline bool is_stop_key(uint8_t key) { return key == 'Z' || key == 'z'; }

}  // namespace mandelbrot
