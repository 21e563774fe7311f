// SPDX-License-Identifier: MIT
#pragma once

namespace direct {

inline constexpr double kRowDivisor = 225.0;
inline constexpr int kLastColumn = 639;
inline constexpr int kLastRow = 199;

// The whole program: banner, dialogue, the 639 x 199 picture, the end text.
int main_flow();

}  // namespace direct
