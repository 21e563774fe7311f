// SPDX-License-Identifier: MIT
#include "explorer/main_flow.h"

#include "gfxlib/gd.h"
#include "mandelbrot/counts_ahead.h"
#include "mandelbrot/dialogue.h"
#include "mandelbrot/escape.h"
#include "platform/dos/runtime.h"
#include "world/world.h"

namespace explorer {

using namespace mandelbrot;

int main_flow() {
  // Before graphics start: the library refuses the clear and the move, and the
  // console is left as it is.
  wc_reset();
  mandelbrot::show_banner();
  Parameters p;
  mandelbrot::ask_parameters(p);
  uint8_t last_key = mandelbrot::wait_to_continue();

  p.a_step = p.SIDE / kColumnDivisor;
  p.b_step = p.SIDE / kRowDivisor;
  // Every count of the picture, computed ahead while graphics start; those
  // not reached when the stop key ends the picture are discarded.
  CountsAhead& counts = count_picture(p, kLastColumn, kLastRow);

  wc_start_display(kDisplay, kDisplayVariant);  // clears the screen to background 0
  wc_set_window(0.0, 640.0, 0.0, 240.0);
  gd_set_background(1);  // does not repaint

  // Device columns and rows straight to the library, row 0 the bottom; column 0
  // and row 0 are never painted.
  for (int16_t j = 1; j <= kLastRow; ++j) {
    for (int16_t i = 1; i <= kLastColumn; ++i) {
      if (mandelbrot::key_waiting()) last_key = platform::rt_getch();
      if (mandelbrot::is_stop_key(last_key)) {
        wc_end_display();
        platform::rt_exit(kStopStatus);
      }
      // escape_count(plane_coordinate(i, a_step, ACORNER),
      //              plane_coordinate(j, b_step, BCORNER))
      const int16_t count = counts.at(i, j);
      wc_set_color(colour_band(count));
      gd_plot(i, j);
    }
  }

  // Two keys: the library's wait, then one more, unused.
  uint16_t final_key = 0;
  gd_read_key(&final_key);
  platform::rt_getch();
  wc_end_display();
  return 0;
}

}  // namespace explorer
