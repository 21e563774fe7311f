// gfx-example: draws with every drawing entry of the graphics device library,
// first on the Z-100 in 640 x 240, then, after a key, in 640 x 480 interlaced;
// a last key restores the text console. A key already waiting at the start
// picks one picture: '1' for 640 x 240, '2' for 640 x 480 (for example
// `--keys 2`). 'z' or 'Z' at a picture's key wait stops.
//
// It uses nothing but the library header and the host's run_program, as any
// program built against the installed package can.
#include <cstdint>
#include <initializer_list>

#include "gfxlib/gd.h"
#include "host/run.h"

namespace {

uint16_t status;  // the library stores every entry's status here

// Library colours (one bit per plane: C000h, E000h, D000h).
enum : int16_t { kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite };

// Vertical unit: the panels are laid out for 240 rows and doubled for 480.
int16_t rows = 240;
int16_t v(int n) { return int16_t(n * rows / 240); }

void line(int x0, int y0, int x1, int y1) {
  gd_move(int16_t(x0), int16_t(y0));
  gd_line_to(int16_t(x1), int16_t(y1));
}

// A solid block by horizontal lines in the current write mode.
void block(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) line(x0 - 1, y, x1, y);  // a line skips its start pixel
}

// The frame around the whole screen, from the device's own size.
void frame() {
  uint16_t max_x = 0, max_y = 0;
  gd_get_max(&max_x, &max_y);
  gd_set_color(kWhite);
  gd_move(0, 0);
  gd_plot(0, 0);  // a line does not draw its start pixel
  gd_line_to(int16_t(max_x), 0);
  gd_line_to(int16_t(max_x), int16_t(max_y));
  gd_line_to(0, int16_t(max_y));
  gd_line_to(0, 0);
}

// Top left: one column per write mode 0..8, each a yellow block crossed by a
// fan of magenta lines drawn in that mode (opaque background red).
void write_modes() {
  const uint16_t brick[16] = {0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808,
                              0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808};
  uint16_t previous = 0;
  gd_set_fill_pattern(brick);
  gd_set_line_style(int16_t(0xF0F0), &previous);
  gd_set_background(kRed);
  for (int16_t mode = 0; mode <= 8; ++mode) {
    const int x0 = 12 + mode * 34, x1 = x0 + 28;
    const int y0 = v(130), y1 = v(225);
    gd_set_write_mode(0, 0);
    gd_set_color(kYellow);
    block(x0, y0 + v(30), x1, y1 - v(30));
    gd_set_write_mode(mode, 1);
    gd_set_color(kMagenta);
    for (int k = 0; k <= 28; k += 4) {
      line(x0, y0, x0 + k, y1);
      line(x1, y0, x1 - k, y1);
    }
  }
  gd_set_write_mode(0, 0);
}

// Top right: the same styles with and without the opaque flag, in the set
// (mode 1) and exclusive-or (mode 4) styled writers, over a cyan band.
void styles() {
  const int16_t styles[] = {int16_t(0xF0F0), int16_t(0xCCCC), int16_t(0xFF18), int16_t(0x8888)};
  uint16_t previous = 0, solid = 0;
  gd_set_color(kCyan);
  block(340, v(120), 480, v(225));
  int y = v(220);
  for (const int16_t style : styles) {
    for (int16_t mode : {1, 4}) {
      for (int16_t opaque : {0, 1}) {
        gd_set_write_mode(mode, opaque);
        gd_set_color(kWhite);
        gd_set_background(kBlack);
        for (int t = 0; t < v(3); ++t) {
          gd_set_line_style(style, &previous);  // each line starts at the style's top bit
          line(330, y - t, 630, y - t);
        }
        y -= v(6);
      }
    }
  }
  // A last style of 00FFh counts as solid: a small green square says so.
  gd_set_line_style(0x00FF, &previous);
  gd_get_style_solid(&solid);
  gd_set_write_mode(0, 0);
  gd_set_color(solid ? kGreen : kRed);
  block(610, v(100), 625, v(110));
}

// Bottom left: a fill pattern in the patterned writers: bricks, opaque over
// black, and exclusive-or without the opaque flag over a magenta block.
void patterns() {
  const uint16_t diamonds[16] = {0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0x7FFE, 0xFFFF,
                                 0x7FFE, 0x3FFC, 0x1FF8, 0x0FF0, 0x07E0, 0x03C0, 0x0180, 0x0000};
  uint16_t solid = 1;
  gd_set_fill_pattern(diamonds);
  gd_get_pattern_solid(&solid);
  gd_set_background(kBlack);
  gd_set_color(kYellow);
  gd_set_write_mode(2, 1);
  block(12, v(12), 150, v(110));
  gd_set_write_mode(0, 0);
  gd_set_color(kMagenta);
  block(170, v(12), 310, v(110));
  gd_set_write_mode(5, 0);
  block(190, v(30), 290, v(92));
  gd_set_write_mode(0, 0);
  if (!solid) {  // the diamonds are not the solid pattern: mark it in white
    gd_set_color(kWhite);
    gd_plot(160, v(60));
  }
}

// Bottom right: a star of gd_polar offsets, its outline drawn as one
// exclusive-or polyline, and a ring of plotted points.
void star() {
  const int cx = 480, cy = v(60);
  const int16_t r = 100;
  uint16_t dx = 0, dy = 0;
  gd_set_color(kGreen);
  for (int16_t angle = 0; angle < 360; angle += 15) {
    gd_polar(int16_t(angle % 30 ? r / 2 : r), angle, &dx, &dy);
    // A 640 x 240 pixel is twice as tall as it is wide; 640 x 480 is square.
    line(cx, cy, cx + int16_t(dx), cy + int16_t(dy) * rows / 480);
  }
  gd_set_write_mode(3, 0);
  gd_polar(r, 0, &dx, &dy);
  gd_move(int16_t(cx + int16_t(dx)), int16_t(cy + int16_t(dy) * rows / 480));
  for (int16_t angle = 15; angle <= 360; angle += 15) {
    gd_polar(int16_t(angle % 30 ? r / 2 : r), angle, &dx, &dy);
    gd_line_to(int16_t(cx + int16_t(dx)), int16_t(cy + int16_t(dy) * rows / 480));
  }
  gd_set_write_mode(0, 0);
  gd_set_color(kWhite);
  for (int16_t angle = 0; angle < 360; angle += 6) {
    gd_polar(r + 12, angle, &dx, &dy);
    gd_plot(int16_t(cx + int16_t(dx)), int16_t(cy + int16_t(dy) * rows / 480));
  }
}

void picture() {
  gd_set_background(kBlue);
  gd_clear();
  frame();
  write_modes();
  styles();
  patterns();
  star();
}

// Waits for a key; true when it is the stop key.
bool stop_key() {
  uint16_t key = 0;
  gd_read_key(&key);
  return key == 'z' || key == 'Z';
}

int main_flow() {
  uint16_t ready = 0, choice = 0;
  gd_key_ready(&ready);
  if (ready) gd_read_key(&choice);
  bool stopped = false;
  if (choice != '2') {
    gd_init_display(2, 1, &status);  // Z-100, 640 x 240
    rows = 240;
    picture();
    stopped = stop_key();
  }
  if (choice != '1' && !stopped) {
    gd_init_default(GD_DEV_Z100, 1, 1, &status);  // 640 x 480 interlaced, no close between
    rows = 480;
    picture();
    stop_key();
  }
  const uint16_t white_on_black[GD_RESTORE_WORDS] = {7, 0, 0, 0, 0, 0, 0};
  gd_close(GD_DEV_Z100, white_on_black);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const host::ProgramInfo info = {
      "gfx-example",
      "draws with the graphics library on both Z-100 modes (--keys 1 or 2 picks one)"};
  return host::run_program(argc, argv, info, main_flow);
}
