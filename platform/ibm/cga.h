// SPDX-License-Identifier: MIT
// The Color Graphics Adapter: 16 KiB of memory at segment B800h, a 6845 CRT
// controller, the mode control and colour select registers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/ibm/registers.h"
#include "platform/zeroed_block.h"

namespace platform::ibm {

inline constexpr uint16_t kCgaSegment = 0xB800;
inline constexpr std::size_t kCgaMemorySize = 0x4000;

inline constexpr uint16_t kCgaCrtcIndexPort = 0x3D0;
inline constexpr uint16_t kCgaCrtcDataPort = 0x3D1;
inline constexpr uint16_t kCgaModePort = 0x3D8;
inline constexpr uint16_t kCgaColourPort = 0x3D9;

// Mode control, port 3D8h.
namespace cga_mode {
inline constexpr uint8_t kText80 = 0x01;    // text: 80 columns (else 40)
inline constexpr uint8_t kGraphics = 0x02;  // graphics (else text)
inline constexpr uint8_t kMono = 0x04;      // 320 x 200: the cyan, red, white palette
inline constexpr uint8_t kVideoOn = 0x08;   // 0: the screen is blank
inline constexpr uint8_t kHires = 0x10;     // graphics: 640 x 200 in two colours
inline constexpr uint8_t kBlink = 0x20;     // text: attribute bit 7 blinks (else bright background)
}  // namespace cga_mode

// Colour select, port 3D9h.
namespace cga_colour {
inline constexpr uint8_t kColour = 0x0F;    // 320 x 200 background, 640 x 200 foreground, text border
inline constexpr uint8_t kBright = 0x10;    // 320 x 200: colours 1-3 in their bright forms
inline constexpr uint8_t kPalette1 = 0x20;  // 320 x 200: cyan, magenta, white (else green, red, brown)
}  // namespace cga_colour

class Cga {
 public:
  // The CRT controller's registers R0-R17 (index 3D0h, data 3D1h). They are
  // kept for the record; what the screen shows follows the mode control value,
  // bar the display start R12:R13 in text modes.
  IndexedRegisters<18> crtc;

  void reset() {
    memory_.clear();
    crtc.reset();
    mode_ = 0;
    colour_ = 0;
    drawn_ = false;
  }

  // Offsets wrap at 16 KiB.
  uint8_t read(uint16_t offset) const { return (*memory_)[offset & (kCgaMemorySize - 1)]; }
  void write(uint16_t offset, uint8_t value) {
    (*memory_)[offset & (kCgaMemorySize - 1)] = value;
    drawn_ = true;
  }

  std::array<uint8_t, kCgaMemorySize>& memory() { return *memory_; }
  const std::array<uint8_t, kCgaMemorySize>& memory() const { return *memory_; }

  uint8_t mode() const { return mode_; }
  void set_mode(uint8_t value) { mode_ = value; }
  uint8_t colour_select() const { return colour_; }
  void set_colour_select(uint8_t value) { colour_ = value; }

  bool drawn() const { return drawn_; }
  void mark_drawn() { drawn_ = true; }

 private:
  ZeroedBlock<std::array<uint8_t, kCgaMemorySize>> memory_;
  uint8_t mode_ = 0;
  uint8_t colour_ = 0;
  bool drawn_ = false;
};

// What the adapter shows on the monitor, and its 16 KiB as a dump holds them.
void render(const Cga& cga, Frame& out);
std::vector<uint8_t> dump(const Cga& cga);

// Shared with the 400-line adapter: the colour monitor's sixteen colours, and
// the four that the mode control and colour select values give a four-colour
// screen's pixel values 0-3.
const std::vector<Rgb>& cga_palette();
std::array<uint8_t, 4> four_colours(const Cga& cga);

}  // namespace platform::ibm
