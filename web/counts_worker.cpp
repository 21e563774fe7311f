// SPDX-License-Identifier: MIT
// The module of a page's counting worker (counts-worker.js): the programs'
// own escape_count_row, built with the same vectors and rounding as the page's
// module, so a row counted here is the row the program would have counted.
#include <cstdint>

#include "mandelbrot/escape_row.h"

// Counts `rows` rows of `columns` points: out[r * columns + k] the escape
// count of (a[k], b[r]), a byte a count (they are 1 to 101).
extern "C" __attribute__((export_name("count_rows"))) void count_rows(const double* a, int columns, const double* b,
                                                                      int rows, uint8_t* out) {
  for (int r = 0; r < rows; ++r) mandelbrot::escape_count_row_bytes(a, columns, b[r], out + r * columns);
}
