// SPDX-License-Identifier: MIT
// The IBM BIOS video service, int 10h.
#pragma once
#include <cstdint>

namespace platform {

struct BiosRegs {
  uint8_t ah, al, bh, bl;
  uint16_t cx, dx;
  bool operator==(const BiosRegs&) const = default;
};

// AH 00h set mode (AL: text 00h-03h and graphics 04h-06h on the CGA, 0Dh, 0Eh
// and 10h on the EGA); 05h select active page (AL); 0Ch write dot (AL colour,
// bit 7 exclusive-or; CX column, DX row from the top, BH page). Any other
// function, and any other mode, changes nothing.
void bios_video(BiosRegs& r);

// AH 00h: the adapter set to a mode, as the drivers that hand the screen back
// to the BIOS end.
inline void bios_set_mode(uint8_t mode) {
  BiosRegs r{};
  r.ah = 0x00;
  r.al = mode;
  bios_video(r);
}

}  // namespace platform
