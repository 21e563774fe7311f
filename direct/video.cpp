// SPDX-License-Identifier: MIT
#include "direct/video.h"

#include <array>

#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/run_state.h"
#include "platform/dos/runtime.h"
#include "platform/z100/video.h"

namespace direct {

namespace {

constexpr uint8_t kVideoOn = 0x78;      // all planes shown, separate plane writes
constexpr uint8_t kConsoleState = 0x08; // the console's value: write-multiple on

constexpr int kGroups = 24;         // character rows the writer covers
constexpr int kLinesPerGroup = 9;   // scan lines shown per character row
constexpr int kScanLines = kGroups * kLinesPerGroup;  // 216
// The planes in the order the writer takes them: colour bits 2, 0 and 1.
constexpr platform::PlaneOrder kPlaneOrder = {platform::kGreen, platform::kBlue, platform::kRed};

int16_t plot_pixel(int16_t column, int16_t row, int16_t colour);
int16_t plot_setup(int16_t column, int16_t row, int16_t colour);

struct Writer {
  // The scan line offsets, built by the first call; nothing else shares this storage.
  std::array<uint16_t, kScanLines> row_offset{};
  // The writer's entry: the set-up until the first call, then the plotting steps.
  int16_t (*entry)(int16_t, int16_t, int16_t) = plot_setup;
};
// A run starts as the program's first: its writer not yet set up.
platform::RunState<Writer> writer;

int16_t plot_setup(int16_t column, int16_t row, int16_t colour) {
  platform::port_out(platform::kVideoControlPort, kVideoOn);
  std::size_t n = 0;
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLinesPerGroup; ++l)
      writer.row_offset[n++] = uint16_t(g * platform::kRowStride + l * platform::kBytesPerLine);
  writer.entry = plot_pixel;
  return plot_pixel(column, row, colour);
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
  const uint16_t offset = uint16_t(writer.row_offset[y + kRowBias] + byte);
  // The pixel's bit in each plane, set or cleared by the colour's bit, the
  // rest of the byte kept.
  const auto fill = [c](uint16_t bit) { return uint8_t(c & bit ? 0xFF : 0x00); };
  platform::machine().video.paint<kPlaneOrder>(offset, mask, {fill(4), fill(1), fill(2)});
  return 1;
}

}  // namespace

int16_t plot_point(int16_t column, int16_t row, int16_t colour) { return writer.entry(column, row, colour); }

void end_picture() { platform::port_out(platform::kVideoControlPort, kConsoleState); }

void clear_screen() { platform::rt_printf("\033E"); }
void enable_line_25() { platform::rt_printf("\033x1"); }
void write_end_text() { platform::rt_printf("\033Y8 \n"); }


}  // namespace direct
