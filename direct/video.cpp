// SPDX-License-Identifier: MIT
#include "direct/video.h"

#include <array>

#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/dos/runtime.h"
#include "platform/z100/video.h"

namespace direct {

namespace {

constexpr uint8_t kVideoOn = 0x78;      // all planes shown, separate plane writes
constexpr uint8_t kConsoleState = 0x08; // the console's value: write-multiple on

constexpr int kGroups = 24;         // character rows the writer covers
constexpr int kLinesPerGroup = 9;   // scan lines shown per character row
constexpr int kScanLines = kGroups * kLinesPerGroup;  // 216
// The bytes of the planes the writer can reach: its character rows' (the rest
// of the planes stays known to hold zeros).
constexpr std::size_t kReach = std::size_t(kGroups) * platform::kRowStride;

// The scan line offsets, built by the first call; nothing else shares this storage.
std::array<uint16_t, kScanLines> row_offset;

int16_t plot_pixel(int16_t column, int16_t row, int16_t colour);
int16_t plot_setup(int16_t column, int16_t row, int16_t colour);

// The writer's entry: the set-up until the first call, then the plotting steps.
int16_t (*plot_entry)(int16_t, int16_t, int16_t) = plot_setup;

int16_t plot_setup(int16_t column, int16_t row, int16_t colour) {
  platform::port_out(platform::kVideoControlPort, kVideoOn);
  std::size_t n = 0;
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLinesPerGroup; ++l)
      row_offset[n++] = uint16_t(g * platform::kRowStride + l * platform::kBytesPerLine);
  plot_entry = plot_pixel;
  return plot_pixel(column, row, colour);
}

// One plane's bit of the pixel: set or cleared, the rest of the byte kept.
inline void paint(uint16_t segment, uint16_t offset, uint8_t mask, bool set) {
  const uint8_t old = platform::plane_read(segment, offset);
  platform::plane_write(segment, offset, set ? uint8_t(old | mask) : uint8_t(old & ~mask));
}

int16_t plot_pixel(int16_t column, int16_t row, int16_t colour) {
  const uint16_t c = uint16_t(colour) & 0x7FFF;
  if (c > 7) return 0;
  const uint16_t x = uint16_t(column) & 0x7FFF;
  if (x > 639) return 0;
  const uint16_t byte = x >> 3;
  const uint8_t mask = uint8_t(0x80 >> (x & 7));
  const uint16_t y = uint16_t(row) & 0x7FFF;
  // Row + 8 must stay inside the table: rows 208 to 215 are refused too.
  if (y + kRowBias >= kScanLines) return 0;
  const uint16_t offset = uint16_t(row_offset[y + kRowBias] + byte);
  platform::Video& video = platform::machine().video;
  const bool direct = video.direct(kReach);
  if (direct || video.separate_writes()) [[likely]] {
    // As the set-up leaves port D8h, each write lands in its own plane: the
    // three bytes directly, all read before any is written.
    if (!direct) video.mark_drawn(kReach);
    uint8_t& green = video.direct_bytes(platform::kGreen)[offset];
    uint8_t& blue = video.direct_bytes(platform::kBlue)[offset];
    uint8_t& red = video.direct_bytes(platform::kRed)[offset];
    const uint8_t g = green, b = blue, r = red;
    green = (c & 4) ? uint8_t(g | mask) : uint8_t(g & ~mask);
    blue = (c & 1) ? uint8_t(b | mask) : uint8_t(b & ~mask);
    red = (c & 2) ? uint8_t(r | mask) : uint8_t(r & ~mask);
    return 1;
  }
  paint(platform::kGreenSegment, offset, mask, c & 4);
  paint(platform::kBlueSegment, offset, mask, c & 1);
  paint(platform::kRedSegment, offset, mask, c & 2);
  return 1;
}

}  // namespace

int16_t plot_point(int16_t column, int16_t row, int16_t colour) { return plot_entry(column, row, colour); }

void end_picture() { platform::port_out(platform::kVideoControlPort, kConsoleState); }

void clear_screen() { platform::rt_printf("\033E"); }
void enable_line_25() { platform::rt_printf("\033x1"); }
void write_end_text() { platform::rt_printf("\033Y8 \n"); }

void reset_plot_point() {
  plot_entry = plot_setup;
  row_offset.fill(0);
}

}  // namespace direct
