// Initialises the Z-100 in 640 x 240, draws a few pixels and a line, closes,
// and reports each entry's status on standard error.
#include <cstdint>
#include <cstdio>

#include "gfxlib/gd.h"
#include "host/run.h"

namespace {

uint16_t status;
struct Report {
  const char* entry;
  uint16_t status;
};
Report reports[8];
int count;

void note(const char* entry) { reports[count++] = {entry, status}; }

int main_flow() {
  gd_init_default(GD_DEV_Z100, 0, 0, &status);
  note("gd_init_default");
  gd_set_color(5);
  note("gd_set_color");
  gd_plot(0, 0);  // C000h and D000h planes
  note("gd_plot");
  gd_set_color(9);  // colour 1, with a warning
  note("gd_set_color");
  gd_plot(640, 100);  // clamped to (639, 100)
  note("gd_plot");
  gd_set_color(6);  // E000h and D000h planes
  gd_move(0, 5);
  gd_line_to(4, 6);  // (1, 5), (2, 5), (3, 6), (4, 6)
  note("gd_line_to");
  const uint16_t record[GD_RESTORE_WORDS] = {7, 0, 0, 0, 0, 0, 0};
  gd_close(GD_DEV_Z100, record);
  note("gd_close");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int result = host::run_program(argc, argv, {"outside", "a library user's program"}, main_flow);
  for (int i = 0; i < count; ++i) std::fprintf(stderr, "%s %02X\n", reports[i].entry, reports[i].status);
  return result;
}
