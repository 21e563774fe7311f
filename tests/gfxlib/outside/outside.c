/* SPDX-License-Identifier: MIT */
/* A library user's program in C99, built against the installed package with
   its three headers alone, and in the project's tree as C++ from the same
   file (outside_twin.cpp), so that the two builds can be compared.

     outside [DEVICE] [machine options]

   DEVICE z100, cga or ega (z100 when none is given): a few pixels and a line,
   then the close. z100-card, cga-card, ega-card, bios-card or cga400-card: a
   card on that device with every write mode, line style and fill pattern, a
   star of polar offsets and, where graphics start through the plotting
   layer, a figure in world coordinates; then a key wait (the capture's
   moment) and the close. The status of each entry noted is reported on
   standard error once the run is over (none for a card started through the
   plotting layer: the layer registers a status word of its own). */
#include <z100gfx/gd.h>
#include <z100gfx/run.h>
#include <z100gfx/world.h>

#include <stdio.h>
#include <string.h>

static uint16_t status; /* the library stores every entry's status here */
static int noting;      /* status is the word registered */

struct report {
  const char *entry;
  uint16_t status;
};
static struct report reports[64];
static int count;

static void note(const char *entry) {
  if (noting && count < (int)(sizeof reports / sizeof reports[0])) {
    reports[count].entry = entry;
    reports[count].status = status;
    ++count;
  }
}

/* The same drawing on each device: a first pixel at (0, 0), a colour out of
   range and a clamped pixel, a line of four pixels from (0, 5) to (4, 6). */
static void dots(int16_t first, int16_t out_of_range, int16_t line_colour) {
  gd_set_color(first);
  note("gd_set_color");
  gd_plot(0, 0);
  note("gd_plot");
  gd_set_color(out_of_range);
  note("gd_set_color");
  gd_plot(640, 100); /* clamped to the right edge */
  note("gd_plot");
  gd_set_color(line_colour);
  gd_move(0, 5);
  gd_line_to(4, 6); /* (1, 5), (2, 5), (3, 6), (4, 6) */
  note("gd_line_to");
}

static void line(int x0, int y0, int x1, int y1) {
  gd_move((int16_t)x0, (int16_t)y0);
  gd_line_to((int16_t)x1, (int16_t)y1);
}

/* A card in `colours` colours (1 .. colours - 1 drawn); `world`: graphics
   were started through the plotting layer. */
static void card(int colours, int world) {
  static const uint16_t checks[16] = {0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F,
                                      0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F};
  static const int16_t styles[3] = {(int16_t)0xF0F0, (int16_t)0xCCCC, (int16_t)0xFF18};
  uint16_t max_x = 0, max_y = 0, previous = 0, solid = 0, ready = 1, dx = 0, dy = 0;
  int w, h, mode, k;
  int16_t angle;

  gd_get_max(&max_x, &max_y);
  note("gd_get_max");
  w = max_x + 1;
  h = max_y + 1;
  gd_set_background(0);
  gd_clear();
  note("gd_clear");
  gd_set_color((int16_t)(colours - 1));
  gd_move(0, 0);
  gd_plot(0, 0);
  gd_line_to((int16_t)max_x, 0);
  gd_line_to((int16_t)max_x, (int16_t)max_y);
  gd_line_to(0, (int16_t)max_y);
  gd_line_to(0, 0);
  note("gd_line_to");

  /* One column a write mode: a block in mode 0, then lines in the mode with
     the fill pattern and a line style, opaque in the odd modes. */
  gd_set_fill_pattern(checks);
  note("gd_set_fill_pattern");
  gd_get_pattern_solid(&solid);
  note("gd_get_pattern_solid");
  for (mode = 0; mode <= 8; ++mode) {
    const int x0 = w * (2 + mode * 10) / 100, x1 = x0 + w * 8 / 100;
    gd_set_write_mode(0, 0);
    gd_set_color((int16_t)(1 + mode % (colours - 1)));
    for (k = h / 2 + h / 8; k < h - h / 8; ++k) line(x0 - 1, k, x1, k);
    gd_set_write_mode((int16_t)mode, (int16_t)(mode & 1));
    note("gd_set_write_mode");
    gd_set_background((int16_t)(colours > 2 ? 2 : 0));
    gd_set_line_style(styles[mode % 3], &previous);
    gd_set_color((int16_t)(colours - 1 - mode % (colours - 1)));
    for (k = 0; k <= x1 - x0; k += 3) line(x0, h / 2 + 4, x0 + k, h - 6);
  }
  gd_set_write_mode(9, 0); /* no such mode: refused */
  note("gd_set_write_mode");
  gd_set_write_mode(0, 0);
  gd_set_line_style(0x00FF, &previous);
  gd_get_style_solid(&solid);
  note("gd_get_style_solid");
  gd_set_line_style((int16_t)0xFFFF, &previous);
  gd_set_background(0);

  /* A star of polar offsets in the bottom right, its outline exclusive-or. */
  gd_set_color((int16_t)(colours > 2 ? 2 : 1));
  for (angle = 0; angle < 360; angle += 20) {
    gd_polar((int16_t)(w / 8), angle, &dx, &dy);
    line(w * 3 / 4, h / 4, w * 3 / 4 + (int16_t)dx, h / 4 + (int16_t)dy * h / w);
  }
  gd_set_write_mode(3, 0);
  gd_polar((int16_t)(w / 7), 0, &dx, &dy);
  gd_move((int16_t)(w * 3 / 4 + (int16_t)dx), (int16_t)(h / 4 + (int16_t)dy * h / w));
  for (angle = 40; angle <= 360; angle += 40) {
    gd_polar((int16_t)(w / 7), angle, &dx, &dy);
    gd_line_to((int16_t)(w * 3 / 4 + (int16_t)dx), (int16_t)(h / 4 + (int16_t)dy * h / w));
  }
  gd_set_write_mode(0, 0);
  note("gd_polar");

  /* The plotting layer: a parabola in a world window over the bottom left
     quarter, then steps of relative moves with lines back to a world point. */
  if (world) {
    double x;
    wc_set_device_space(0.0, 3999.0, 0.0, 2999.0);
    wc_set_viewport(100.0, 1900.0, 100.0, 1400.0);
    wc_set_window(-4.0, 4.0, -1.0, 5.0);
    wc_set_color((int16_t)(colours - 1));
    wc_set_absolute();
    wc_move(-4.0, 4.0);
    for (x = -3.75; x <= 4.0; x += 0.25) gd_line_to(wc_map_x(x), wc_map_y(x * x / 4.0));
    note("wc_move");
    wc_set_relative();
    wc_update_position(0.0, 0.0);
    for (k = 0; k < 12; ++k) {
      wc_move(0.5, 0.25);
      gd_line_to(wc_map_x(0.0), wc_map_y(-0.5));
    }
    wc_move(100.0, 100.0); /* outside the window: clipped, the library not moved */
    gd_plot(wc_map_x(4.0), wc_map_y(5.0));
    note("gd_plot");
    wc_set_absolute();
  }

  gd_key_ready(&ready);
  if (ready != 0) {
    fprintf(stderr, "outside: a key waiting before any was typed (%04X)\n", ready);
  }
  {
    uint16_t key = 0;
    gd_read_key(&key); /* the capture's moment */
  }
}

enum { kDevices = 8 };
static const char *const device_names[kDevices] = {"z100",      "cga",       "ega",       "z100-card",
                                                   "cga-card",  "ega-card",  "bios-card", "cga400-card"};
static int device = 0;

static int main_flow(void) {
  static const uint16_t z100_text[GD_RESTORE_WORDS] = {7, 0, 0, 0, 0, 0, 0};
  static const uint16_t cga_text[GD_RESTORE_WORDS] = {7, 0, 0, 0, 1, 0, 0};
  static const uint16_t bios_text[GD_RESTORE_WORDS] = {3, 0, 0, 0, 0, 0, 0};
  count = 0;
  noting = 1;
  switch (device) {
    case 0:
      gd_init_default(GD_DEV_Z100, 0, 0, &status);
      note("gd_init_default");
      dots(5, 9, 6); /* C000h and D000h; colour 1 with a warning; E000h and D000h */
      gd_close(GD_DEV_Z100, z100_text);
      note("gd_close");
      break;
    case 1:
      gd_init_default(GD_DEV_CGA, 0, 0, &status); /* 320 x 200, colour 3 on 0 */
      note("gd_init_default");
      dots(3, 6, 1); /* colour 2 with a warning */
      gd_close_default();
      note("gd_close_default");
      break;
    case 2:
      gd_init_display(1, 1, &status); /* the EGA, colour 3 on 0 */
      note("gd_init_display");
      dots(12, 17, 6); /* colour 1 with a warning */
      gd_close_display();
      note("gd_close_display");
      break;
    case 3: /* the Z-100 in 640 x 480, interlaced */
      noting = 0;
      wc_start_default(GD_DEV_Z100, 1, 1);
      card(8, 1);
      wc_end_default();
      break;
    case 4: /* the CGA in 320 x 200, palette 1 */
      noting = 0;
      wc_start_display(0, 1);
      card(4, 1);
      wc_end_display();
      break;
    case 5: /* the EGA, 640 x 350 */
      noting = 0;
      wc_start_display(1, 1);
      card(16, 1);
      wc_end_display();
      break;
    case 6: { /* BIOS mode 10h, 640 x 350 */
      const uint16_t block[GD_PARAMS_WORDS] = {3, 0, 640, 350, 0};
      gd_init(GD_DEV_BIOS, 16, block, &status);
      note("gd_init");
      card(16, 0);
      gd_close(GD_DEV_BIOS, bios_text);
      note("gd_close");
      break;
    }
    default: { /* the 400-line adapter, palette 1 on black */
      const uint16_t block[GD_PARAMS_WORDS] = {3, 0, 0, 1, 0};
      gd_init(GD_DEV_CGA400, 0, block, &status);
      note("gd_init");
      card(4, 0);
      gd_close(GD_DEV_CGA400, cga_text);
      note("gd_close");
      break;
    }
  }
  return 0;
}

/* The device named, else the Z-100's dots. */
static int take_device(int words, const char *const *operands, char *error, size_t error_size) {
  int d, used = 0;
  device = 0;
  if (words == 0) return 1;
  if (words > 1) {
    snprintf(error, error_size, "extra operand '%s'", operands[1]);
    return 0;
  }
  for (d = 0; d < kDevices; ++d)
    if (strcmp(operands[0], device_names[d]) == 0) {
      device = d;
      return 1;
    }
  used = snprintf(error, error_size, "unknown device '%s': use", operands[0]);
  for (d = 0; d < kDevices && used > 0 && (size_t)used < error_size; ++d)
    used += snprintf(error + used, error_size - (size_t)used, " %s", device_names[d]);
  return 0;
}

int main(int argc, char **argv) {
  int i;
  const int result = z100gfx_run_with_operands(argc, argv, "outside", "A library user's program in C.",
                                               "[DEVICE]", take_device, main_flow);
  for (i = 0; i < count; ++i) fprintf(stderr, "%s %02X\n", reports[i].entry, reports[i].status);
  return result;
}
