// SPDX-License-Identifier: MIT
// Escape counts of many points at once, every one equal to escape_count's.
#pragma once
#include <cstdint>

#include "mandelbrot/escape.h"

namespace mandelbrot {

// True when this processor (and its operating system) runs the vector path:
// AVX2 on x86, always in a module built with WebAssembly's 128-bit vectors.
bool have_vector_counts();

// out[k] = escape_count(a[k], b) for k < n: with AVX2 where the processor has
// it (WebAssembly's vectors in a module built with them), else one point at a time.
void escape_count_row(const real* a, int n, real b, int16_t* out);

// The same counts kept as bytes (they are 1 to 101), out[k] for k < n.
void escape_count_row_bytes(const real* a, int n, real b, uint8_t* out);

// The two paths on their own, for the tests and the benchmark. The vector one
// needs have_vector_counts().
void escape_count_row_scalar(const real* a, int n, real b, int16_t* out);
void escape_count_row_vector(const real* a, int n, real b, int16_t* out);

}  // namespace mandelbrot
