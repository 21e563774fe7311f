// SPDX-License-Identifier: MIT
#include "platform/memory.h"

namespace platform {

// Each byte goes through mem_write, so the adapter's own write rules apply to it; beyond 32768
// words the 16-bit offset starts over at 0.
void mem_fill_words(uint16_t segment, uint16_t value, uint32_t words) {
  uint16_t offset = 0;
  for (uint32_t i = 0; i < words; ++i, offset = uint16_t(offset + 2)) {
    mem_write(segment, offset, uint8_t(value));
    mem_write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
  }
}

void mem_fill_bytes(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, offset = uint16_t(offset + 1)) mem_write(segment, offset, value);
}

}  // namespace platform
