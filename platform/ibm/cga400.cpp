// SPDX-License-Identifier: MIT
#include "platform/ibm/cga400.h"

#include "platform/frame.h"

namespace platform::ibm {

void render(const Cga400& adapter, const Cga& cga, Frame& out) {
  constexpr unsigned kWidth = 640, kHeight = 400;
  // A blanked screen keeps its 640 x 400 size, with black as its one colour.
  if (!(cga.mode() & cga_mode::kVideoOn)) return blank_frame(out, kWidth, kHeight);
  shape_frame(out, kWidth, kHeight);
  const std::array<uint8_t, 4> colours = four_colours(cga);
  out.palette = cga_palette();
  for (unsigned r = 0; r < kHeight; ++r) {
    // Rows 0 to 3 start at 8000h, C000h, 0000h and 4000h; row 5 at C0A0h. A bank's 100 rows fill
    // 16000 of its 16384 bytes, so the 16-bit offset below never wraps.
    const unsigned base = ((r & 3) ^ 2) * kCga400BankSize + (r >> 2) * kCga400BytesPerRow;
    uint8_t* px = &out.index[std::size_t(r) * kWidth];
    for (unsigned b = 0; b < kCga400BytesPerRow; ++b) {
      const uint8_t byte = adapter.read(uint16_t(base + b));
      // Leftmost pixel in the top two bits: 1Bh gives values 0, 1, 2, 3.
      for (int shift = 6; shift >= 0; shift -= 2) *px++ = colours[(byte >> shift) & 3];
    }
  }
}

std::vector<uint8_t> dump(const Cga400& adapter) { return {adapter.memory().begin(), adapter.memory().end()}; }

}  // namespace platform::ibm
