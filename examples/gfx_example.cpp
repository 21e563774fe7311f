// SPDX-License-Identifier: MIT
// gfx-example: draws one test card with every drawing entry of the graphics
// device library, on any of its modes (the list in modes.h): the Z-100 in
// 640 x 240 and 640 x 480, the CGA in 320 x 200 and 640 x 200, the 400-line
// adapter, the EGA, and the BIOS modes 4 and 10h through the display table.
//
//   gfx-example [MODE] [machine options]
//
// MODE (first, before the options) picks one card; with none, every mode is
// drawn one after another. Each card waits for a key, then the device is
// closed; 'z' or 'Z' at a key wait stops.
//
// A C++ program that calls only the library's C entries (and its own list of
// modes, modes.h beside it), as any program built against the installed
// package can (the package installs both files with the examples):
//
//   c++ gfx_example.cpp $(pkg-config --cflags --libs z100gfx) -o gfx-example
#include <z100gfx/gd.h>
#include <z100gfx/run.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "modes.h"

namespace {

uint16_t status;  // the library stores every entry's status here

using gfx_example::Colours;
using gfx_example::kModes;
using gfx_example::Mode;

// The card is laid out on a 640 x 240 grid and scaled to the device.
int width = 640, height = 240;
Colours colour;
int16_t h(int n) { return int16_t(n * width / 640); }
int16_t v(int n) { return int16_t(n * height / 240); }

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
  gd_set_color(colour.frame);
  gd_move(0, 0);
  gd_plot(0, 0);  // a line does not draw its start pixel
  gd_line_to(int16_t(max_x), 0);
  gd_line_to(int16_t(max_x), int16_t(max_y));
  gd_line_to(0, int16_t(max_y));
  gd_line_to(0, 0);
}

// Top left: one column per write mode 0..8, each a block crossed by a fan of
// lines drawn in that mode (styled and patterned with the opaque flag).
void write_modes() {
  const uint16_t brick[16] = {0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808,
                              0xFFFF, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0808, 0x0808, 0x0808};
  uint16_t previous = 0;
  gd_set_fill_pattern(brick);
  gd_set_line_style(int16_t(0xF0F0), &previous);
  gd_set_background(colour.opaque);
  for (int16_t mode = 0; mode <= 8; ++mode) {
    const int x0 = h(12 + mode * 34), x1 = x0 + h(28);
    const int y0 = v(130), y1 = v(225);
    gd_set_write_mode(0, 0);
    gd_set_color(colour.block);
    block(x0, y0 + v(30), x1, y1 - v(30));
    gd_set_write_mode(mode, 1);
    gd_set_color(colour.line);
    for (int k = 0; k <= h(28); k += h(4)) {
      line(x0, y0, x0 + k, y1);
      line(x1, y0, x1 - k, y1);
    }
  }
  gd_set_write_mode(0, 0);
}

// Top right: four styles in the set (mode 1) and exclusive-or (mode 4) styled
// writers, each without and with the opaque flag, over a band.
void styles() {
  const int16_t styles[] = {int16_t(0xF0F0), int16_t(0xCCCC), int16_t(0xFF18), int16_t(0x8888)};
  uint16_t previous = 0, solid = 0;
  gd_set_color(colour.band);
  block(h(340), v(120), h(480), v(225));
  int y = v(220);
  for (const int16_t style : styles) {
    for (int16_t mode : {1, 4}) {
      for (int16_t opaque : {0, 1}) {
        gd_set_write_mode(mode, opaque);
        gd_set_color(colour.frame);
        gd_set_background(0);
        for (int t = 0; t < v(3); ++t) {
          gd_set_line_style(style, &previous);  // each line starts at the style's top bit
          line(h(330), y - t, h(630), y - t);
        }
        y -= v(6);
      }
    }
  }
  // A last style of 00FFh counts as solid: a small square says so.
  gd_set_line_style(0x00FF, &previous);
  gd_get_style_solid(&solid);
  gd_set_write_mode(0, 0);
  gd_set_color(solid ? colour.star : colour.opaque);
  block(h(610), v(100), h(625), v(110));
}

// Bottom left: a fill pattern, opaque over black, and exclusive-or without
// the opaque flag over a block.
void patterns() {
  const uint16_t diamonds[16] = {0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0x7FFE, 0xFFFF,
                                 0x7FFE, 0x3FFC, 0x1FF8, 0x0FF0, 0x07E0, 0x03C0, 0x0180, 0x0000};
  uint16_t solid = 1;
  gd_set_fill_pattern(diamonds);
  gd_get_pattern_solid(&solid);
  gd_set_background(0);
  gd_set_color(colour.pattern);
  gd_set_write_mode(2, 1);
  block(h(12), v(12), h(150), v(110));
  gd_set_write_mode(0, 0);
  gd_set_color(colour.under_pattern);
  block(h(170), v(12), h(310), v(110));
  gd_set_write_mode(5, 0);
  block(h(190), v(30), h(290), v(92));
  gd_set_write_mode(0, 0);
  if (!solid) {  // the diamonds are not the solid pattern: mark it
    gd_set_color(colour.frame);
    gd_plot(h(160), v(60));
  }
}

// The point at a polar offset from (cx, cy). On a 4:3 monitor a pixel is
// (4 / width) : (3 / height), so a circle's vertical radius in rows is its
// horizontal radius times 4 height / (3 width).
struct At {
  int16_t x, y;
};
At polar_point(int cx, int cy, int16_t r, int16_t angle) {
  uint16_t dx = 0, dy = 0;
  gd_polar(r, angle, &dx, &dy);
  return {int16_t(cx + int16_t(dx)), int16_t(cy + int16_t(dy) * 4 * height / (3 * width))};
}

// Bottom right: a star of gd_polar offsets, its outline drawn as one
// exclusive-or polyline, and a ring of plotted points.
void star() {
  const int cx = h(480), cy = v(60);
  const int16_t r = h(100);
  const auto spike = [&](int16_t angle) { return polar_point(cx, cy, int16_t(angle % 30 ? r / 2 : r), angle); };
  gd_set_color(colour.star);
  for (int16_t angle = 0; angle < 360; angle += 15) {
    const At p = spike(angle);
    line(cx, cy, p.x, p.y);
  }
  gd_set_write_mode(3, 0);
  const At start = spike(0);
  gd_move(start.x, start.y);
  for (int16_t angle = 15; angle <= 360; angle += 15) {
    const At p = spike(angle);
    gd_line_to(p.x, p.y);
  }
  gd_set_write_mode(0, 0);
  gd_set_color(colour.ring);
  for (int16_t angle = 0; angle < 360; angle += 6) {
    const At p = polar_point(cx, cy, int16_t(r + h(12)), angle);
    gd_plot(p.x, p.y);
  }
}

void test_card(const Mode& mode) {
  uint16_t max_x = 0, max_y = 0;
  gd_get_max(&max_x, &max_y);
  width = max_x + 1;
  height = max_y + 1;
  colour = mode.colours;
  gd_set_background(colour.background);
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

std::vector<const Mode*> chosen;

int main_flow() {
  for (const Mode* mode : chosen) {
    mode->init(&status);
    if (status != GD_OK) {
      std::fprintf(stderr, "gfx-example: %s: initialisation reported %02Xh\n", mode->name, status);
      return 1;
    }
    test_card(*mode);
    const bool stop = stop_key();
    gd_close(mode->close_device, mode->record);
    if (stop) break;
  }
  return 0;
}

// The mode, when one is given (before or after the machine options), else
// every mode in turn. Each start chooses anew (a page starts the program many
// times).
int take_mode(int count, const char* const* operands, char* error, size_t error_size) {
  chosen.clear();
  if (count > 1) {
    std::snprintf(error, error_size, "extra operand '%s'", operands[1]);
    return 0;
  }
  for (const Mode& mode : kModes)
    if (count == 0 || operands[0] == std::string(mode.name)) chosen.push_back(&mode);
  if (chosen.empty()) {
    std::string line = std::string("unknown mode '") + operands[0] + "': use";
    for (const Mode& mode : kModes) line += std::string(" ") + mode.name;
    std::snprintf(error, error_size, "%s", line.c_str());
    return 0;
  }
  return 1;
}

// The help's line: every mode's name, the words in lines of at most 76 columns.
std::string summary() {
  std::string text = "Draws a test card with the graphics library in MODE: one of";
  std::size_t line = text.size();
  const auto word = [&](const std::string& w) {
    if (line + 1 + w.size() > 76) {
      text += '\n';
      line = 0;
    } else {
      text += ' ';
      ++line;
    }
    text += w;
    line += w.size();
  };
  for (const Mode& mode : kModes) word(mode.name);
  for (const char* w : {"(none:", "each", "in", "turn)."}) word(w);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  static const std::string help = summary();
  return z100gfx_run_with_operands(argc, argv, "gfx-example", help.c_str(), "[MODE]", take_mode, main_flow);
}
