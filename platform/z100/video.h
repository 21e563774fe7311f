// SPDX-License-Identifier: MIT
// The Z-100 video memory and the video control port D8h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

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
    update_direct();
  }

  // True once a program has written video memory (other than through the console).
  bool drawn() const { return drawn_ != 0; }
  // True when a program has written video memory since the console last
  // cleared the screen: the screen holds a picture, not only text.
  bool drawn_since_clear() const { return drawn_ == screen_; }
  // The console has cleared the screen (every plane byte rewritten).
  void cleared() {
    screen_ = screen_ == UINT32_MAX ? 1 : screen_ + 1;
    update_direct();
  }

  // Port D8h leaves memory reachable and every plane written on its own (as
  // the library's driver sets it): a write then lands in its plane alone, so a
  // pixel writer may change the planes' bytes directly once it has called
  // mark_drawn. Otherwise it writes through write().
  bool separate_writes() const { return (control_ & (d8::kNoAccess | kAllSingle)) == kAllSingle; }
  // This screen now holds something a program wrote.
  void note_drawn() { drawn_ = screen_; }
  // The screen is noted drawn, and direct writes to the bytes below `reach` of
  // each plane are allowed while writes stay separate (the parts of every
  // plane below it are then noted as possibly holding set bits). A writer
  // names the bytes its screen's rows can reach: the parts beyond them, never
  // drawn on, are still known to hold zeros, and a clear does not touch them.
  void mark_drawn(std::size_t reach = kPlaneSize) {
    drawn_ = screen_;
    const uint16_t reached = chunks_touching(0, reach);
    for (uint16_t& set : set_) set |= reached;
    direct_reach_ = separate_writes() ? uint32_t(reach) : 0;
  }
  // True while writes are separate, this screen is marked drawn as far as
  // `reach` at least and nothing has been cleared since mark_drawn. A pixel
  // writer may then change the bytes of direct_bytes() below `reach` without
  // looking again; when false it checks separate_writes() and calls mark_drawn.
  bool direct(std::size_t reach = kPlaneSize) const { return direct_reach_ >= reach; }
  // Plane p's bytes for a pixel writer while direct() holds.
  uint8_t* direct_bytes(Plane p) { return (*planes_)[p].bytes.data(); }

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
  // Direct writes end when port D8h joins the planes or blocks them, or at a
  // new screen; only mark_drawn starts them again.
  void update_direct() {
    if (!separate_writes() || drawn_ != screen_) direct_reach_ = 0;
  }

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
  uint32_t direct_reach_ = 0;  // direct writes allowed below this offset, none at 0
};

}  // namespace platform
