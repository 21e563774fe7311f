// SPDX-License-Identifier: MIT
// `real`: IEEE 754 binary64, as the programs' floating-point support computes
// it (on the numeric coprocessor or in software: the same values). Arithmetic is
// one operation at a time, each result rounded to `real`; the build forbids
// contraction into fused multiply-add.
#pragma once
#include <cmath>
#include <cstdint>

namespace platform {

using real = double;

// The one conversion from `real` to integer: truncation toward zero to a
// signed 32-bit value. NaN, an infinity or a magnitude of 2^31 or more gives
// 80000000h, as the coprocessor's integer store does for an invalid operand.
inline int32_t real_to_int32(real v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;  // NaN fails both tests
  return static_cast<int32_t>(v);  // in range: truncation is defined
}

// The low 16 bits of that integer, as a 16-bit signed value.
inline int16_t real_to_int16(real v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(real_to_int32(v))));
}

}  // namespace platform
