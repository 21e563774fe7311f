// SPDX-License-Identifier: MIT
// The Z-100 video memory and the video control port D8h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/zeroed_block.h"

namespace platform {

// Segments of the three bit planes as a program addresses them.
inline constexpr uint16_t kBlueSegment = 0xC000;
inline constexpr uint16_t kRedSegment = 0xD000;
inline constexpr uint16_t kGreenSegment = 0xE000;

inline constexpr std::size_t kPlaneSize = 65536;
inline constexpr unsigned kBytesPerLine = 128;  // only the first 80 are shown
inline constexpr unsigned kBytesShown = 80;
inline constexpr unsigned kRowStride = 2048;    // one character row: room for 16 lines

// Plane index in storage and in the dump: C000h, D000h, E000h.
enum Plane : unsigned { kBlue = 0, kRed = 1, kGreen = 2 };

// The three planes in the order a pixel writer takes them, one read and one
// write each: where port D8h has a write land in more than one plane, the
// order decides what they are left holding.
using PlaneOrder = std::array<Plane, 3>;
// A pixel painted: for each plane, in the writer's order, the byte whose bits
// the mask's bits take (FFh sets them, 00h clears them).
using PlaneFills = std::array<uint8_t, 3>;

// Port D8h, every bit active low.
namespace d8 {
inline constexpr uint8_t kRedOff = 0x01;       // 0: red plane shown
inline constexpr uint8_t kGreenOff = 0x02;     // 0: green plane shown
inline constexpr uint8_t kBlueOff = 0x04;      // 0: blue plane shown
inline constexpr uint8_t kNoFlash = 0x08;      // 0: the whole screen shows the enabled colours
inline constexpr uint8_t kRedSingle = 0x10;    // 0: any plane write is also stored in red
inline constexpr uint8_t kGreenSingle = 0x20;  // 0: ... also stored in green
inline constexpr uint8_t kBlueSingle = 0x40;   // 0: ... also stored in blue
inline constexpr uint8_t kNoAccess = 0x80;     // 0: the processor may reach video memory
inline constexpr uint8_t kConsole = 0x08;      // the console's own state: all shown, write-multiple on
}  // namespace d8

class Video {
 public:
  void reset();

  // A program's view: segment C000h/D000h/E000h and a 16-bit offset (which wraps
  // within the plane). Writes obey the write-multiple bits of port D8h; reads
  // and writes of any other segment reach nothing (reads give FFh).
  uint8_t read(uint16_t segment, uint16_t offset) const {
    const int p = plane_index(segment);
    if (p < 0 || (control_ & d8::kNoAccess)) return 0xFF;
    return (*planes_)[p].bytes[offset];
  }
  void write(uint16_t segment, uint16_t offset, uint8_t value) {
    const int p = plane_index(segment);
    if (p < 0 || (control_ & d8::kNoAccess)) return;
    drawn_ = screen_;
    (*planes_)[p].bytes[offset] = value;
    // Noted only when new: a store here at every write would chain each write
    // to the one before it.
    if (const uint16_t bit = chunk_bit(offset); !(set_[p] & bit)) [[unlikely]]
      set_[p] |= bit;
    // Write-multiple: a cleared bit makes every write land in that plane too.
    if ((control_ & kAllSingle) != kAllSingle) write_multiple(offset, value);
  }

  // The display and the captures read the planes directly, bypassing port D8h.
  const std::array<uint8_t, kPlaneSize>& plane(Plane p) const { return (*planes_)[p].bytes; }
  // Any byte of a plane, to change at will (a test setting up a screen).
  std::array<uint8_t, kPlaneSize>& plane(Plane p) {
    set_[p] = kAllChunks;
    return (*planes_)[p].bytes;
  }

  // The console changes the planes through these, bypassing port D8h; they
  // keep note of which parts of each plane may hold set bits, so that zeros
  // are written again only where something else may be. A fresh machine's
  // planes, and every clear of them, then cost nothing where nothing was drawn.
  // Bytes [offset, offset + size) of plane p, to be changed.
  uint8_t* change(Plane p, std::size_t offset, std::size_t size) {
    set_[p] |= chunks_touching(offset, size);
    return &(*planes_)[p].bytes[offset];
  }
  // Bytes [offset, offset + size) of plane p all take `byte`.
  void fill(Plane p, std::size_t offset, std::size_t size, uint8_t byte);
  // Bytes [from, from + size) of plane p copied to [to, to + size), as memmove.
  void move(Plane p, std::size_t to, std::size_t from, std::size_t size);

  uint8_t control() const { return control_; }
  void set_control(uint8_t value) {
    control_ = value;
    if (!separate_writes()) in_place_ = 0;
  }

  // True once a program has written video memory (other than through the console).
  bool drawn() const { return drawn_ != 0; }
  // True when a program has written video memory since the console last
  // cleared the screen: the screen holds a picture, not only text.
  bool drawn_since_clear() const { return drawn_ == screen_; }
  // The console has cleared the screen (every plane byte rewritten).
  void cleared() {
    screen_ = screen_ == UINT32_MAX ? 1 : screen_ + 1;
    in_place_ = 0;
  }

  // A pixel writer's writes at one offset of the three planes, the mask's bits
  // of each byte changed. Each leaves the planes, the drawn mark and port D8h's
  // effects exactly as a read and a write of each plane in turn, in the
  // writer's order, would (read() and write()); while every plane is written on
  // its own, as the library's driver and the direct build set port D8h, they
  // change the bytes in place. The order is known at compile time, so the
  // planes' places are too.
  // paint: the mask's bits of each plane take its fill's.
  template <PlaneOrder Order>
  void paint(uint16_t offset, uint8_t mask, const PlaneFills& fills) {
    if (!in_place(offset)) [[unlikely]] {
      paint_first(offset, mask, Order, fills);
      return;
    }
    paint_in_place(offset, mask, Order, fills);
  }
  // invert: the mask's bits of each plane inverted.
  template <PlaneOrder Order>
  void invert(uint16_t offset, uint8_t mask) {
    if (!in_place(offset)) [[unlikely]] {
      invert_first(offset, mask, Order);
      return;
    }
    invert_in_place(offset, mask, Order);
  }

  // A string store of `words` 16-bit words from offset 0 of a segment, each
  // low byte first, as that many word writes would leave the planes.
  void fill_words(uint16_t segment, uint16_t value, uint32_t words);

 private:
  static constexpr uint8_t kAllSingle = d8::kRedSingle | d8::kGreenSingle | d8::kBlueSingle;
  // The plane a segment names, or -1.
  static int plane_index(uint16_t segment) {
    switch (segment) {
      case kBlueSegment: return kBlue;
      case kRedSegment: return kRed;
      case kGreenSegment: return kGreen;
      default: return -1;
    }
  }
  void write_multiple(uint16_t offset, uint8_t value);
  // Port D8h leaves memory reachable and has every plane written on its own:
  // a write then lands in its plane alone.
  bool separate_writes() const { return (control_ & (d8::kNoAccess | kAllSingle)) == kAllSingle; }
  static uint16_t segment_of(Plane p) {
    return p == kBlue ? kBlueSegment : p == kRed ? kRedSegment : kGreenSegment;
  }

  // A pixel writer changes the bytes of a 4 KiB part in place while the
  // part's bit is set in in_place_: writes are separate, the present screen
  // is marked drawn and the part is noted in every plane as possibly holding
  // set bits. The first pixel in a part marks it so (start_in_place, while
  // writes are separate); a new screen, port D8h joining or blocking the
  // planes, and zeros written over a part end it. Only the parts that pixels
  // reach are noted, so the rest of the planes stays known to hold zeros and a
  // clear does not touch it.
  bool in_place(uint16_t offset) const { return (in_place_ >> (offset >> kChunkShift) & 1) != 0; }
  bool start_in_place(uint16_t offset);
  // Plane by plane: the planes lie a few lines apart (see PaddedPlane), so a
  // read does not wait behind the write before it to another plane.
  void paint_in_place(uint16_t offset, uint8_t mask, const PlaneOrder& order, const PlaneFills& fills) {
    PaddedPlane* const planes = planes_->data();
    for (std::size_t n = 0; n < 3; ++n) {
      uint8_t& byte = planes[order[n]].bytes[offset];
      byte = uint8_t((byte & ~mask) | (fills[n] & mask));
    }
  }
  void invert_in_place(uint16_t offset, uint8_t mask, const PlaneOrder& order) {
    PaddedPlane* const planes = planes_->data();
    for (const Plane p : order) {
      uint8_t& byte = planes[p].bytes[offset];
      byte = uint8_t(byte ^ mask);
    }
  }
  // A pixel in a part not yet changed in place: the part starts being changed
  // in place, or the pixel goes through the port path. Out of line, so that
  // the pixel path keeps no registers for it.
  [[gnu::noinline]] void paint_first(uint16_t offset, uint8_t mask, const PlaneOrder& order,
                                     const PlaneFills& fills);
  [[gnu::noinline]] void invert_first(uint16_t offset, uint8_t mask, const PlaneOrder& order);

  // Each plane in chunks of 4 KiB; a chunk's bit in set_ is 1 when the chunk
  // may hold a byte other than zero, 0 when it is known to hold only zeros.
  static constexpr unsigned kChunkShift = 12;
  static constexpr uint16_t kAllChunks = 0xFFFF;
  static_assert(kPlaneSize >> kChunkShift == 16);
  static uint16_t chunk_bit(std::size_t offset) { return uint16_t(1u << (offset >> kChunkShift)); }
  // The chunks that [offset, offset + size) touches, and those it covers whole.
  static uint16_t chunks_touching(std::size_t offset, std::size_t size) {
    if (size == 0) return 0;
    const unsigned first = unsigned(offset >> kChunkShift), last = unsigned((offset + size - 1) >> kChunkShift);
    return uint16_t((2u << last) - (1u << first));
  }
  static uint16_t chunks_covered(std::size_t offset, std::size_t size) {
    const std::size_t chunk = std::size_t(1) << kChunkShift;
    const std::size_t first = (offset + chunk - 1) >> kChunkShift, end = (offset + size) >> kChunkShift;
    return first >= end ? 0 : uint16_t((1u << end) - (1u << first));
  }

  // Each plane followed by a few unused lines, so that the same offset in two
  // planes falls at different places within a memory page: a pixel writer
  // reads and writes one byte of each plane in turn, and bytes a whole number
  // of pages apart make the processor hold each read back behind the other
  // planes' writes, as if they were to the same byte.
  struct PaddedPlane {
    std::array<uint8_t, kPlaneSize> bytes;
    uint8_t apart[1088];
  };
  ZeroedBlock<std::array<PaddedPlane, 3>> planes_;
  uint16_t set_[3] = {0, 0, 0};  // fresh planes hold only zeros
  uint8_t control_ = d8::kConsole;
  // Screens are numbered from 1, a new one at each console clear; drawn_ is
  // the number of the screen a program last wrote to, 0 before any write.
  uint32_t drawn_ = 0;
  uint32_t screen_ = 1;
  uint16_t in_place_ = 0;  // the parts a pixel writer changes in place, by chunk bit
};

// The planes as a dump holds them: C000h, D000h, E000h, 64 KiB each.
std::vector<uint8_t> dump(const Video& video);

}  // namespace platform
