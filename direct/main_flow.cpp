// SPDX-License-Identifier: MIT
#include "direct/main_flow.h"

#include "direct/video.h"
#include "mandelbrot/counts_ahead.h"
#include "mandelbrot/dialogue.h"
#include "mandelbrot/escape.h"
#include "platform/dos/runtime.h"

namespace direct {

int main_flow() {
  using namespace mandelbrot;
  clear_screen();
  enable_line_25();
  show_banner();
  Parameters p;
  ask_parameters(p);
  uint8_t last_key = wait_to_continue();

  p.a_step = p.SIDE / kColumnDivisor;
  p.b_step = p.SIDE / kRowDivisor;
  // Every count of the picture, computed ahead; those not reached when the
  // stop key ends the program are discarded.
  CountsAhead& counts = count_picture(p, kLastColumn, kLastRow);
  clear_screen();

  for (int16_t j = 1; j <= kLastRow; ++j) {
    for (int16_t i = 1; i <= kLastColumn; ++i) {
      if (key_waiting()) last_key = platform::rt_getch();
      if (is_stop_key(last_key)) platform::rt_exit(0);  // at once, nothing restored
      // escape_count(plane_coordinate(i, a_step, ACORNER),
      //              plane_coordinate(j, b_step, BCORNER))
      const int16_t count = counts.at(i, j);
      plot_point(i, j, direct_colour_band(count));
    }
  }
  end_picture();
  write_end_text();
  return 0;
}

}  // namespace direct
