// The processor's view of the Z-100 hardware on the running machine.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace platform {

inline constexpr uint16_t kVideoControlPort = 0xD8;
inline constexpr uint16_t kCrtcIndexPort = 0xDC;
inline constexpr uint16_t kCrtcDataPort = 0xDD;

// An OUT to an I/O port: D8h video control, DCh/DDh CRT controller; every
// write is logged. Other ports take the byte and do nothing.
void port_out(uint16_t port, uint8_t value);

// A byte of video memory at segment C000h, D000h or E000h (inline: the pixel
// writers make several of these per pixel).
inline uint8_t plane_read(uint16_t segment, uint16_t offset) { return machine().video.read(segment, offset); }
inline void plane_write(uint16_t segment, uint16_t offset, uint8_t value) {
  machine().video.write(segment, offset, value);
}
// A 16-bit word, low byte first at offset (the second byte wraps within the plane).
void plane_write_word(uint16_t segment, uint16_t offset, uint16_t value);
// Fills `words` words from offset 0 of a segment with one value (a string store).
void plane_fill_words(uint16_t segment, uint16_t value, uint32_t words);

}  // namespace platform
