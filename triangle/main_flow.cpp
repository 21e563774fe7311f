// SPDX-License-Identifier: MIT
#include "triangle/main_flow.h"

#include "gfxlib/gd.h"
#include "platform/dos/dos.h"
#include "platform/dos/runtime.h"
#include "triangle/random.h"
#include "world/world.h"

namespace triangle {


namespace {

// The banner: the console's clear-screen sequence starts the first string,
// which continues on the same line as the second.
constexpr const char* kBanner[] = {
    "\x1b" "E" "This program will make a FRACTAL ",
    "SIERPINSKI TRIANGLE from 50,000 random numbers\n",
    "The terminal will BEEP when through.\n",
    "Depress `Z' to stop the program.\n",
    "Press any key to continue:\n",
};
constexpr const char* kBell = "\a";

constexpr uint16_t kKeyWaiting = 0xFFFF;

ClockStart read_clock_start() {
  const platform::DosTime now = platform::dos_get_time();
  return clock_start(now, platform::dos_get_date().day);
}

uint32_t read_elapsed(ClockStart start) {
  const platform::DosTime now = platform::dos_get_time();
  return elapsed_microseconds(start, now, platform::dos_get_date().day);
}

}  // namespace

int16_t choose_map() {
  for (;;) {
    const int16_t r = next_random();
    const int16_t q = int16_t(r / 10000);
    if (q <= 2) return q;
  }
}

void check_stop_key() {
  uint16_t ready = 0, key = 0;
  gd_key_ready(&ready);
  if (ready != kKeyWaiting) return;
  gd_read_key(&key);  // any key is taken; only z and Z act
  if (key == 0x7A || key == 0x5A) {
    wc_end_default();
    platform::rt_exit(kStopStatus);
  }
}

int main_flow() {
  const ClockStart start = read_clock_start();
  for (const char* text : kBanner) platform::rt_printf("%s", text);
  platform::rt_getch();
  seed_random(seed_of(read_elapsed(start)));

  wc_start_default(kDevice, kVariant, kInterlace);
  gd_set_background(0);
  wc_reset();  // clears the screen to the background
  wc_set_color(7);

  real x = 0.0, y = 0.0;
  for (int32_t i = 1; i <= kSteps; ++i) {
    const int16_t k = choose_map();
    // Both new coordinates from the old point: (x a + y b) + e, (x c + y d) + f.
    const real xa = x * kMaps.a[k];
    const real yb = y * kMaps.b[k];
    const real x_sum = xa + yb;
    const real new_x = x_sum + kMaps.e[k];
    const real xc = x * kMaps.c[k];
    const real yd = y * kMaps.d[k];
    const real y_sum = xc + yd;
    const real new_y = y_sum + kMaps.f[k];
    x = new_x;
    y = new_y;

    // Device pixels straight to the library, not through the world window.
    const real row_span = kPixelScale * y;
    const real row_v = kRowOffset + row_span;
    const int16_t row = platform::real_to_int16(row_v);
    const real col_span = kPixelScale * x;
    const real col_v = kColumnOffset + col_span;
    const int16_t col = platform::real_to_int16(col_v);

    check_stop_key();
    if (i > kWarmUp) gd_plot(col, row);
  }

  platform::rt_printf("%s", kBell);
  uint16_t key = 0;
  gd_read_key(&key);  // any key; the picture stays up until then
  wc_end_default();
  return 0;
}

}  // namespace triangle
