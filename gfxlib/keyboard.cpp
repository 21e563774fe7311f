// SPDX-License-Identifier: MIT
// The keyboard entries: they need no active device and leave the status word
// as the previous entry set it, storing it again like every entry.
#include "gfxlib/gd.h"
#include "gfxlib/state.h"
#include "platform/dos/dos.h"

using gfx::Entry;

void gd_read_key(uint16_t* key) {
  Entry entry(Entry::kKeepsStatus);
  // Waits for a character (DOS 08h, no echo). An extended key arrives as a 0
  // byte followed by its scan code.
  const uint8_t first = platform::dos_read_key();
  *key = first != 0 ? first : uint16_t(0x100 + platform::dos_read_key());
}

void gd_key_ready(uint16_t* ready) {
  Entry entry(Entry::kKeepsStatus);
  // DOS 0Bh answers FFh or 00h and consumes nothing; both bytes get the answer.
  const uint8_t answer = platform::dos_input_status();
  *ready = uint16_t(answer << 8 | answer);
}
