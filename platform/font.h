// SPDX-License-Identifier: MIT
// The character glyphs of the machine's text screens: the Z-100's console
// draws them into its planes and the IBM adapters' text modes show them from
// their character cells. One table for both, drawn legibly in font.cpp.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

// 8 rows of 8 pixels per printable character 20h..7Eh, bit 7 the leftmost
// pixel; every other byte is blank.
const std::array<uint8_t, 8>& glyph(uint8_t ch);

}  // namespace platform
