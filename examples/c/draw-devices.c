// SPDX-License-Identifier: MIT
// draw-devices: the same picture on each display device of the
// graphics device library, from C: a frame around the screen, a box
// in a fill pattern, lines in a line style through four write modes,
// and a star of polar offsets drawn by exclusive-or.
//
//   draw-devices [DEVICE] [machine options]
//
// DEVICE is z100, bios, cga, cga400 or ega; with none, each is drawn
// in turn. Each picture waits for a key, then its device is closed.
// Run headless, --screenshot=FILE.png writes the first picture:
//
//   draw-devices ega --display=none --screenshot=ega.png < /dev/null
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <z100gfx/gd.h>
#include <z100gfx/run.h>

// Every entry of the library stores its status here.
static uint16_t status;

// A device: its code, submode and parameter block; the restore record
// that closes it; the picture's colours, as numbers of the device.
struct device {
  const char *name;
  int16_t code, submode;
  uint16_t block[GD_PARAMS_WORDS];
  uint16_t record[GD_RESTORE_WORDS];
  int16_t background, frame, fill, dash;
};

static const struct device devices[] = {
    // 640 x 240: white (7) on blue (1), not interlaced. Closed to the
    // console in white on black, CRT register 8 left alone.
    {"z100", GD_DEV_Z100, 0, {7, 1, 0, 0, 0},
     {7, 0, 0, 0, 0, 0, 0}, 1, 7, 6, 2},
    // BIOS mode 4, 320 x 200: colour 3 on 0. Closed to BIOS mode 3.
    {"bios", GD_DEV_BIOS, 4, {3, 0, 320, 200, 0},
     {3, 0, 0, 0, 0, 0, 0}, 0, 3, 1, 2},
    // CGA 320 x 200: colour 3 on 0, pixel value 0 shown blue
    // (colour-select value 1), palette 1, not interlaced. Closed to
    // 80-column text, white on black.
    {"cga", GD_DEV_CGA, 0, {3, 0, 1, 1, 0},
     {7, 0, 0, 0, 1, 0, 0}, 0, 3, 1, 2},
    // The 400-line adapter, 640 x 400: colour 3 on 0, pixel value 0
    // shown blue, palette 0. Closed as the CGA.
    {"cga400", GD_DEV_CGA400, 0, {3, 0, 1, 0, 0},
     {7, 0, 0, 0, 1, 0, 0}, 0, 3, 1, 2},
    // EGA 640 x 350: white (15) on blue (1). Closed to BIOS mode 3.
    {"ega", GD_DEV_EGA, 0, {15, 1, 0, 0, 0},
     {3, 0, 0, 0, 0, 0, 0}, 1, 15, 14, 12},
};
enum { DEVICES = sizeof devices / sizeof devices[0] };

// The picture is laid out on a 640 x 240 grid, scaled to the screen.
static int32_t width, height;
static int16_t h(int32_t n) { return (int16_t)(n * width / 640); }
static int16_t v(int32_t n) { return (int16_t)(n * height / 240); }

static void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  gd_move(x0, y0);
  gd_line_to(x1, y1);
}

// Rows of lines from x0 to x1: a line leaves out its first pixel, so
// each starts one column to the left.
static void box(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  int16_t y;
  for (y = y0; y <= y1; ++y) line((int16_t)(x0 - 1), y, x1, y);
}

static void picture(const struct device *d) {
  // Squares of 4 x 4 pixels: the fill pattern's rows, row 0 first.
  static const uint16_t squares[16] = {
      0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F,
      0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F};
  static const int16_t modes[4][2] = {{0, 0}, {1, 0}, {1, 1}, {4, 0}};
  uint16_t max_x = 0, max_y = 0, previous = 0, dx = 0, dy = 0;
  int16_t angle;
  int row, k;

  gd_get_max(&max_x, &max_y);
  width = (int32_t)max_x + 1;
  height = (int32_t)max_y + 1;
  gd_set_background(d->background);
  gd_clear();

  // The frame: a line leaves out its first pixel, so the corner is
  // plotted first.
  gd_set_color(d->frame);
  gd_plot(0, 0);
  gd_line_to((int16_t)max_x, 0);
  gd_line_to((int16_t)max_x, (int16_t)max_y);
  gd_line_to(0, (int16_t)max_y);
  gd_line_to(0, 0);

  // Left: the pattern, opaque (mode 2): its 0 bits take the
  // background colour.
  gd_set_fill_pattern(squares);
  gd_set_color(d->fill);
  gd_set_write_mode(2, 1);
  box(h(20), v(20), h(200), v(220));

  // Middle: one style in four modes, eight lines each. Mode 0 draws
  // it solid; modes 1 and 4 draw its 1 bits, mode 4 by inverting the
  // pixels, and with the opaque flag (the second mode 1) its 0 bits
  // in the background colour, here the frame's.
  gd_set_color(d->dash);
  for (row = 0; row < 4; ++row) {
    gd_set_write_mode(modes[row][0], modes[row][1]);
    gd_set_background(modes[row][1] ? d->frame : d->background);
    for (k = 0; k < 8; ++k) {
      int16_t y = v(200 - 50 * row - 2 * k);
      // Each line from the style's top bit.
      gd_set_line_style((int16_t)0xF0F0, &previous);
      line(h(150), y, h(400), y);
    }
  }

  // Right: a star of rays by exclusive-or (mode 3), from gd_polar's
  // offsets in grid units. A grid row is twice as tall as a column is
  // wide on the 4:3 monitor, so the rows' offset is halved to make the
  // star round.
  gd_set_write_mode(3, 0);
  for (angle = 0; angle < 360; angle += 10) {
    gd_polar(100, angle, &dx, &dy);
    line(h(480), v(120), h(480 + (int16_t)dx),
         v(120 + (int16_t)dy / 2));
  }
  gd_set_write_mode(0, 0);
}

// The devices to draw, from first to last.
static int first = 0, last = DEVICES - 1;

// Reports a status other than GD_OK; true when there was one.
static int failed(const struct device *d, const char *what) {
  if (status == GD_OK) return 0;
  fprintf(stderr, "draw-devices: %s: %s reported %02Xh\n", d->name,
          what, (unsigned)status);
  return 1;
}

static int draw(void) {
  int n;
  for (n = first; n <= last; ++n) {
    const struct device *d = &devices[n];
    uint16_t key = 0;
    gd_init(d->code, d->submode, d->block, &status);
    if (failed(d, "initialisation")) return 1;
    picture(d);
    gd_read_key(&key);  // the first picture is the screenshot's
    gd_close(d->code, d->record);
    if (failed(d, "close")) return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  // The device, when given, is the first argument and the program's
  // own: it is taken out before the machine options go to
  // z100gfx_run.
  if (argc > 1 && argv[1][0] != '-') {
    int n = 0;
    while (n < DEVICES && strcmp(argv[1], devices[n].name) != 0) ++n;
    if (n == DEVICES) {
      fprintf(stderr, "draw-devices: unknown device '%s': use z100,"
                      " bios, cga, cga400 or ega\n", argv[1]);
      return 2;
    }
    first = last = n;
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  return z100gfx_run(argc, argv, "draw-devices", draw);
}
