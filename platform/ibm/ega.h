// SPDX-License-Identifier: MIT
// The Enhanced Graphics Adapter: four planes of 64 KiB behind segment A000h,
// reached through the sequencer's map mask and the graphics controller's
// set/reset, rotate/function, bit mask and latches; a CRT controller at
// 3D4h/3D5h; an attribute controller that maps pixel values to colours; the
// miscellaneous output register; the input status register.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/ibm/registers.h"
#include "platform/zeroed_block.h"

namespace platform::ibm {

inline constexpr uint16_t kEgaSegment = 0xA000;
inline constexpr std::size_t kEgaPlaneSize = 0x10000;
inline constexpr unsigned kEgaPlanes = 4;

inline constexpr uint16_t kEgaAttributePort = 0x3C0;      // index and data on one port
inline constexpr uint16_t kEgaMiscPort = 0x3C2;           // miscellaneous output
inline constexpr uint16_t kEgaSequencerIndexPort = 0x3C4;
inline constexpr uint16_t kEgaSequencerDataPort = 0x3C5;
inline constexpr uint16_t kEgaGraphics2PositionPort = 0x3CA;  // taken, no effect here
inline constexpr uint16_t kEgaGraphics1PositionPort = 0x3CC;  // taken, no effect here
inline constexpr uint16_t kEgaGraphicsIndexPort = 0x3CE;
inline constexpr uint16_t kEgaGraphicsDataPort = 0x3CF;
inline constexpr uint16_t kEgaCrtcIndexPort = 0x3D4;
inline constexpr uint16_t kEgaCrtcDataPort = 0x3D5;
inline constexpr uint16_t kEgaStatusPort = 0x3DA;  // read: input status; write: feature control (no effect)

// Miscellaneous output, port 3C2h.
namespace ega_misc {
inline constexpr uint8_t kColourPorts = 0x01;  // CRT controller and status at 3Dxh
inline constexpr uint8_t kRamOn = 0x02;        // memory reachable by the processor (always, here)
inline constexpr uint8_t kClock = 0x0C;        // dot clock select
inline constexpr uint8_t kVideoOff = 0x10;     // 1: the internal video drivers are off, the screen blank
inline constexpr uint8_t kPageHigh = 0x20;     // odd/even page select
inline constexpr uint8_t kSyncPolarity = 0xC0;
}  // namespace ega_misc

// Input status, port 3DAh (read).
namespace ega_status {
inline constexpr uint8_t kRetrace = 0x01;          // the display is in a retrace
inline constexpr uint8_t kVerticalRetrace = 0x08;  // the display is in its vertical retrace
}  // namespace ega_status

// Sequencer registers (3C4h index, 3C5h data).
namespace ega_seq {
inline constexpr std::size_t kReset = 0, kClocking = 1, kMapMask = 2, kCharMap = 3, kMemoryMode = 4;
// Map mask: bit p set lets a processor write reach plane p.
}  // namespace ega_seq

// Graphics controller registers (3CEh index, 3CFh data).
namespace ega_gc {
inline constexpr std::size_t kSetReset = 0;        // bit p: the value plane p takes under set/reset
inline constexpr std::size_t kEnableSetReset = 1;  // bit p: plane p takes set/reset, not the processor's byte
inline constexpr std::size_t kColourCompare = 2;   // bit p: plane p's value a read-mode-1 read looks for
inline constexpr std::size_t kRotate = 3;          // bits 0-2 rotate count; bits 3-4 function
inline constexpr std::size_t kReadMap = 4;         // bits 0-1: the plane a read-mode-0 read returns
inline constexpr std::size_t kMode = 5;            // bits 0-1 write mode 0-2; bit 3 read mode 1
inline constexpr std::size_t kMisc = 6;            // bit 0 graphics; bits 2-3 memory map (A000h here always)
inline constexpr std::size_t kColourDontCare = 7;  // bit p: plane p takes part in the compare
inline constexpr std::size_t kBitMask = 8;         // bit set: from the function; clear: kept from the latch
inline constexpr uint8_t kFunctionShift = 3;       // function: 0 replace, 1 AND, 2 OR, 3 exclusive-or
inline constexpr uint8_t kReadMode1 = 0x08;
}  // namespace ega_gc

// Attribute controller registers (3C0h, index then data).
namespace ega_attr {
// 00h-0Fh palette: the colour of pixel value n, six bits: bit 0 blue, 1 green,
// 2 red (two thirds of full strength each), bit 3 blue, 4 green, 5 red (one third).
inline constexpr std::size_t kPalette = 0x00;
inline constexpr std::size_t kModeControl = 0x10;
inline constexpr std::size_t kOverscan = 0x11;
inline constexpr std::size_t kPlaneEnable = 0x12;  // bits 0-3: the planes that reach the palette
inline constexpr std::size_t kPanning = 0x13;
inline constexpr uint8_t kIndex = 0x1F;
inline constexpr uint8_t kPaletteSource = 0x20;    // index bit 5: 0 while the palette is loaded, screen blank
}  // namespace ega_attr

// CRT controller registers used to shape the picture (3D4h index, 3D5h data).
namespace ega_crtc {
inline constexpr std::size_t kHorizontalDisplayEnd = 0x01;  // characters of 8 pixels, less one
inline constexpr std::size_t kOverflow = 0x07;              // bit 1: bit 8 of the vertical display end
inline constexpr std::size_t kStartHigh = 0x0C, kStartLow = 0x0D;  // display start, a byte offset
inline constexpr std::size_t kVerticalDisplayEnd = 0x12;    // lines shown, less one (low 8 bits)
inline constexpr std::size_t kOffset = 0x13;                // words from one line to the next
}  // namespace ega_crtc

// The retrace that input status reports is a cycle of reads: each read moves
// the beam on by one step, and the last kRetraceReads of every kFrameReads
// reads fall in the vertical retrace. A wait for the retrace's start thus ends
// within kFrameReads + kRetraceReads reads.
inline constexpr unsigned kFrameReads = 16, kRetraceReads = 2;

class Ega {
 public:
  IndexedRegisters<5> sequencer;
  IndexedRegisters<9> graphics;
  IndexedRegisters<25> crtc;

  void reset();

  // A processor read: loads the four latches, then answers the byte of the
  // read-map plane (read mode 0) or the colour-compare bits (read mode 1).
  uint8_t read(uint16_t offset) {
    latches_ = (*cells_)[offset];
    if (graphics[ega_gc::kMode] & ega_gc::kReadMode1) {
      const uint32_t care = expand(graphics[ega_gc::kColourDontCare]);
      const uint32_t differ = (latches_ ^ expand(graphics[ega_gc::kColourCompare])) & care;
      return uint8_t(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
    }
    return plane_of(latches_, graphics[ega_gc::kReadMap] & 3);
  }

  // A processor write, in the graphics controller's write mode:
  // 0: the byte rotated, or the set/reset value on the planes enabled for it;
  // 1: the latches as they stand; 2: bits 0-3 of the byte, one per plane.
  // Modes 0 and 2 combine with the latches by the function, then take from
  // the latches the bits outside the bit mask. Only map-mask planes change.
  void write(uint16_t offset, uint8_t value) {
    drawn_ = true;
    const uint32_t planes = expand(sequencer[ega_seq::kMapMask]);
    const uint8_t mode = graphics[ega_gc::kMode] & 3;
    uint32_t data;
    if (mode == 1) {
      data = latches_;
    } else {
      if (mode == 2) {
        data = expand(value);
      } else {
        const uint8_t rotate = graphics[ega_gc::kRotate] & 7;
        const uint8_t v = uint8_t((value >> rotate) | (value << ((8 - rotate) & 7)));
        const uint32_t chosen = expand(graphics[ega_gc::kEnableSetReset]);
        data = (v * 0x01010101u & ~chosen) | (expand(graphics[ega_gc::kSetReset]) & chosen);
      }
      switch ((graphics[ega_gc::kRotate] >> ega_gc::kFunctionShift) & 3) {
        case 1: data &= latches_; break;
        case 2: data |= latches_; break;
        case 3: data ^= latches_; break;
        default: break;
      }
      const uint32_t mask = graphics[ega_gc::kBitMask] * 0x01010101u;
      data = (data & mask) | (latches_ & ~mask);
    }
    uint32_t& cell = (*cells_)[offset];
    cell = (cell & ~planes) | (data & planes);
  }

  // The adapter's ports: it decodes a write to any of them itself.
  static constexpr bool decodes(uint16_t port) {
    switch (port) {
      case kEgaAttributePort: case kEgaMiscPort: case kEgaSequencerIndexPort: case kEgaSequencerDataPort:
      case kEgaGraphics2PositionPort: case kEgaGraphics1PositionPort: case kEgaGraphicsIndexPort:
      case kEgaGraphicsDataPort: case kEgaCrtcIndexPort: case kEgaCrtcDataPort: case kEgaStatusPort:
        return true;
      default:
        return false;
    }
  }
  // An OUT to one of its ports (3CAh, 3CCh and 3DAh take the byte and do
  // nothing). True when the write is to the miscellaneous output register, the
  // adapter's first mode register: the monitor turns to it. Inline, so that a
  // constant port picks its register at compile time: the driver writes the
  // graphics controller for every pixel.
  bool port_out(uint16_t port, uint8_t value) {
    switch (port) {
      case kEgaAttributePort: attribute_write(value); break;
      case kEgaMiscPort: set_misc(value); return true;
      case kEgaSequencerIndexPort: sequencer.select(value); break;
      case kEgaSequencerDataPort: sequencer.write_data(value); break;
      case kEgaGraphicsIndexPort: graphics.select(value); break;
      case kEgaGraphicsDataPort: graphics.write_data(value); break;
      case kEgaCrtcIndexPort: crtc.select(value); break;
      case kEgaCrtcDataPort: crtc.write_data(value); break;
      default: break;
    }
    return false;
  }

  // Port 3C0h: alternately the index (with the palette source bit) and the
  // data for the register it names.
  void attribute_write(uint8_t value) {
    if (!attribute_data_) {
      attribute_index_ = value;
    } else if ((attribute_index_ & ega_attr::kIndex) < attribute_.size()) {
      attribute_[attribute_index_ & ega_attr::kIndex] = value;
    }
    attribute_data_ = !attribute_data_;
  }
  uint8_t attribute(std::size_t n) const { return attribute_[n]; }
  void set_attribute(std::size_t n, uint8_t value) { attribute_[n] = value; }
  uint8_t attribute_index() const { return attribute_index_; }
  void set_attribute_index(uint8_t value) { attribute_index_ = value; }
  bool attribute_expects_data() const { return attribute_data_; }

  // Port 3DAh read: the retrace bits; the read also returns the attribute
  // controller to expecting an index.
  uint8_t input_status() {
    attribute_data_ = false;
    beam_ = (beam_ + 1) % kFrameReads;
    return beam_ >= kFrameReads - kRetraceReads ? ega_status::kRetrace | ega_status::kVerticalRetrace : 0;
  }

  uint8_t misc() const { return misc_; }
  void set_misc(uint8_t value) { misc_ = value; }

  // Plane p's byte at an offset, as the display and a dump see it.
  uint8_t plane_byte(unsigned p, uint16_t offset) const { return plane_of((*cells_)[offset], p); }
  void set_plane_byte(unsigned p, uint16_t offset, uint8_t value) {
    (*cells_)[offset] = ((*cells_)[offset] & ~(0xFFu << (8 * p))) | uint32_t(value) << (8 * p);
  }
  // The four planes' bytes of one offset, plane p in bits 8p..8p+7.
  uint32_t cell(uint16_t offset) const { return (*cells_)[offset]; }
  uint32_t& cell(uint16_t offset) { return (*cells_)[offset]; }
  void clear_planes() { cells_.clear(); }
  uint32_t latches() const { return latches_; }
  uint8_t latch(unsigned p) const { return plane_of(latches_, p); }

  bool drawn() const { return drawn_; }
  void mark_drawn() { drawn_ = true; }

  // Bits 0-3 of n, each spread over a plane's byte: 00h or FFh.
  static uint32_t expand(uint8_t n) { return kExpand[n & 0x0F]; }

 private:
  static uint8_t plane_of(uint32_t cell, unsigned p) { return uint8_t(cell >> (8 * p)); }
  static constexpr std::array<uint32_t, 16> kExpand = [] {
    std::array<uint32_t, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
      for (unsigned p = 0; p < 4; ++p)
        if (n >> p & 1) t[n] |= 0xFFu << (8 * p);
    return t;
  }();

  // One word per offset holds the four planes' bytes, so that a latch load
  // and a masked write of all planes are one access each.
  ZeroedBlock<std::array<uint32_t, kEgaPlaneSize>> cells_;
  uint32_t latches_ = 0;
  std::array<uint8_t, 20> attribute_{};
  uint8_t attribute_index_ = 0;
  bool attribute_data_ = false;
  uint8_t misc_ = 0;
  unsigned beam_ = 0;
  bool drawn_ = false;
};

// What the adapter shows on the monitor, and its four planes as a dump holds
// them: 64 KiB each, plane 0 first.
void render(const Ega& ega, Frame& out);
std::vector<uint8_t> dump(const Ega& ega);

}  // namespace platform::ibm
