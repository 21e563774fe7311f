// SPDX-License-Identifier: MIT
/* The yardstick for the whole-program timings: the direct build's default
 * picture as a plain scalar C program would compute it. The same loop (639 x
 * 199 points, the count of z <- z^2 + c one operation at a time, the black and
 * white bands) writing the same three plane bytes, without the emulated
 * machine, the console or the keyboard poll. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static uint8_t planes[3][65536];

static int escape_count(double a, double b) {
  double x = 0.0, y = 0.0, r2;
  int count = 0;
  for (;;) {
    const double p = x * x, q = y * y, d = p - q, xt = d + a;
    const double s = 2.0 * x, t = s * y, yt = t + b;
    x = xt;
    y = yt;
    r2 = x * x + y * y;
    ++count;
    if (count >= 101) break;
    if (!(r2 < 4.0)) break;
  }
  return count;
}

int main(void) {
  const double acorner = -2.0, bcorner = -1.25, side = 2.9;
  const double a_step = side / 640.0, b_step = side / 225.0;
  memset(planes, 0, sizeof planes);
  for (int j = 1; j <= 199; ++j) {
    const int line = j + 8;
    const unsigned row = (unsigned)(line / 9) * 0x800u + (unsigned)(line % 9) * 0x80u;
    for (int i = 1; i <= 639; ++i) {
      const int count = escape_count((double)i * a_step + acorner, (double)j * b_step + bcorner);
      const int colour = count > 100 ? 0 : (count % 2 == 0 ? 7 : -1);
      if (colour < 0) continue;
      const unsigned offset = (row + (unsigned)(i >> 3)) & 0xFFFFu;
      const uint8_t mask = (uint8_t)(0x80u >> (i & 7));
      for (int p = 0; p < 3; ++p)
        planes[p][offset] = (colour >> p) & 1 ? (uint8_t)(planes[p][offset] | mask)
                                              : (uint8_t)(planes[p][offset] & ~mask);
    }
  }
  unsigned long sum = 0;
  for (int p = 0; p < 3; ++p)
    for (unsigned k = 0; k < 65536; ++k) sum = sum * 31u + planes[p][k];
  printf("%lu\n", sum);
  return 0;
}
