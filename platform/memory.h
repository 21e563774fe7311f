// SPDX-License-Identifier: MIT
// The processor's view of the memory segments the drivers write: the IBM
// adapters at A000h (EGA), B000h (400-line adapter) and B800h (CGA), and the
// Z-100's planes at C000h, D000h and E000h. Offsets wrap within each
// adapter's memory; any other segment reaches nothing and reads FFh.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace platform {

// A read of the EGA goes through its graphics controller and loads the latches.
inline uint8_t mem_read(uint16_t segment, uint16_t offset) {
  Machine& m = machine();
  switch (segment) {
    case ibm::kEgaSegment: return m.ega.read(offset);
    case ibm::kCga400Segment: return m.cga400.read(offset);
    case ibm::kCgaSegment: return m.cga.read(offset);
    case kBlueSegment:
    case kRedSegment:
    case kGreenSegment: return m.video.read(segment, offset);
    default: return 0xFF;
  }
}

// A write to the EGA goes through map mask, set/reset, rotate/function, bit
// mask and latches; one to the Z-100's planes obeys port D8h.
inline void mem_write(uint16_t segment, uint16_t offset, uint8_t value) {
  Machine& m = machine();
  switch (segment) {
    case ibm::kEgaSegment: m.ega.write(offset, value); break;
    case ibm::kCga400Segment: m.cga400.write(offset, value); break;
    case ibm::kCgaSegment: m.cga.write(offset, value); break;
    case kBlueSegment:
    case kRedSegment:
    case kGreenSegment: m.video.write(segment, offset, value); break;
    default: break;
  }
}

// A string store: `words` 16-bit words of one value, low byte first, from
// offset 0 of a segment (offsets wrap as for single writes).
void mem_fill_words(uint16_t segment, uint16_t value, uint32_t words);
// `count` bytes of one value from an offset.
void mem_fill_bytes(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count);

}  // namespace platform
