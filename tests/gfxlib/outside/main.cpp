// SPDX-License-Identifier: MIT
// A library user's program: on the device named by its first argument (z100,
// cga or ega) it draws a few pixels and a line, closes, and reports each
// entry's status on standard error.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfxlib/gd.h"
#include "host/run/run.h"

namespace {

uint16_t status;
struct Report {
  const char* entry;
  uint16_t status;
};
Report reports[8];
int count;

void note(const char* entry) { reports[count++] = {entry, status}; }

// The same drawing on each device: a first pixel at (0, 0), a colour out of
// range and a clamped pixel, a line of four pixels from (0, 5) to (4, 6).
void draw(int16_t first, int16_t out_of_range, int16_t line_colour) {
  gd_set_color(first);
  note("gd_set_color");
  gd_plot(0, 0);
  note("gd_plot");
  gd_set_color(out_of_range);
  note("gd_set_color");
  gd_plot(640, 100);  // clamped to the right edge
  note("gd_plot");
  gd_set_color(line_colour);
  gd_move(0, 5);
  gd_line_to(4, 6);  // (1, 5), (2, 5), (3, 6), (4, 6)
  note("gd_line_to");
}

int device = 0;  // 0 Z-100, 1 CGA, 2 EGA

int main_flow() {
  switch (device) {
    case 0: {
      gd_init_default(GD_DEV_Z100, 0, 0, &status);
      note("gd_init_default");
      draw(5, 9, 6);  // C000h and D000h; colour 1 with a warning; E000h and D000h
      const uint16_t record[GD_RESTORE_WORDS] = {7, 0, 0, 0, 0, 0, 0};
      gd_close(GD_DEV_Z100, record);
      note("gd_close");
      break;
    }
    case 1:
      gd_init_default(GD_DEV_CGA, 0, 0, &status);  // 320 x 200, colour 3 on 0
      note("gd_init_default");
      draw(3, 6, 1);  // colour 2 with a warning
      gd_close_default();
      note("gd_close_default");
      break;
    default:
      gd_init_display(1, 1, &status);  // the EGA, colour 3 on 0
      note("gd_init_display");
      draw(12, 17, 6);  // colour 1 with a warning
      gd_close_display();
      note("gd_close_display");
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* names[] = {"z100", "cga", "ega"};
  if (argc > 1 && argv[1][0] != '-') {
    device = -1;
    for (int d = 0; d < 3; ++d)
      if (std::strcmp(argv[1], names[d]) == 0) device = d;
    if (device < 0) {
      std::fprintf(stderr, "outside: unknown device '%s': use z100, cga or ega\n", argv[1]);
      return 2;
    }
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  const int result = host::run_program(argc, argv, {"outside", "[z100|cga|ega] a library user's program"}, main_flow);
  for (int i = 0; i < count; ++i) std::fprintf(stderr, "%s %02X\n", reports[i].entry, reports[i].status);
  return result;
}
