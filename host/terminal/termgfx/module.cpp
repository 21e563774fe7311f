// SPDX-License-Identifier: MIT
// The terminal-graphics module: the screen's frame as terminal bytes through
// chafa. The only code that links chafa and GLib; the executable reaches it
// through the plain table of termgfx.h.
#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/termgfx/choice.h"
#include "host/terminal/termgfx/termgfx.h"

namespace {

using host::termgfx::TermEnv;
using host::termgfx::TermSeqs;

// Block symbols are drawn from the image scaled, pixel for pixel, to cells of
// kCellPixels square. Each cell's symbol and its two colours are chosen here
// from that cell's pixels only (the machine's colours are few and flat: the
// symbol that shows most pixels in their own colour), and chafa gives them
// the terminal's colours and sequences. So a band of rows drawn on a canvas
// of its own prints exactly as the same rows of the whole image would. A
// paint draws only the rows whose pixels changed since the last one and gives
// the others as empty rows.
constexpr unsigned kCellPixels = 8;
constexpr std::string_view kReset = "\x1b[0m";

struct Renderer {
  ChafaTermInfo* term = nullptr;
  z100_termgfx_mode mode{};
  ChafaSymbolMap* symbols = nullptr;
  // Kept while the image and cell sizes stay the same: for an image, the one
  // canvas of all its cells; for symbols, one canvas a band height (index:
  // rows in the band).
  std::vector<ChafaCanvas*> canvases;
  unsigned columns = 0, rows = 0, cell_width = 0, cell_height = 0;
  GString* printed = nullptr;
  // Symbols: the scaled image shown (3 bytes a pixel, a cell row after the
  // other), and the one being painted; each cell row's bytes as last drawn.
  std::vector<uint8_t> shown, scaled;
  std::vector<std::string> row_bytes;
  bool any_shown = false;
  bool ascii = false;  // symbols from ASCII only (a locale not of UTF-8)
  std::string out;
};

std::string_view env_value(const char* const* envp, std::string_view name) {
  for (; envp && *envp; ++envp) {
    const std::string_view entry(*envp);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return {};
}

bool env_set(const char* const* envp, std::string_view name) {
  for (; envp && *envp; ++envp) {
    const std::string_view entry(*envp);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') return true;
  }
  return false;
}

ChafaCanvasMode canvas_mode(z100_termgfx_colours colours) {
  switch (colours) {
    case Z100_TERMGFX_COLOURS_DIRECT: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case Z100_TERMGFX_COLOURS_256: return CHAFA_CANVAS_MODE_INDEXED_240;  // the 240 that are not the terminal's own 16
    case Z100_TERMGFX_COLOURS_16: break;
  }
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

ChafaPixelMode pixel_mode(z100_termgfx_pixels pixels) {
  switch (pixels) {
    case Z100_TERMGFX_SIXEL: return CHAFA_PIXEL_MODE_SIXELS;
    case Z100_TERMGFX_KITTY: return CHAFA_PIXEL_MODE_KITTY;
    case Z100_TERMGFX_ITERM2: return CHAFA_PIXEL_MODE_ITERM2;
    case Z100_TERMGFX_SYMBOLS: break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

void* open(const char* const* envp, int forced, z100_termgfx_mode* mode) {
  // One thread: the front end renders at its turns, between the program's
  // own steps, and a worker pool would only compete with other runs.
  chafa_set_n_threads(1);
  auto* r = new Renderer;
  r->term = chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(envp));
  if (!r->term) {
    delete r;
    return nullptr;
  }
  TermEnv env;
  env.term = env_value(envp, "TERM");
  env.term_program = env_value(envp, "TERM_PROGRAM");
  env.colorterm = env_value(envp, "COLORTERM");
  env.tmux = env_set(envp, "TMUX");
  env.screen = env_set(envp, "STY");
  env.kitty_window = env_set(envp, "KITTY_WINDOW_ID");
  TermSeqs seqs;
  seqs.sixel = chafa_term_info_have_seq(r->term, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  seqs.kitty = chafa_term_info_have_seq(r->term, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  seqs.iterm2 = chafa_term_info_have_seq(r->term, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  seqs.direct_colour = chafa_term_info_have_seq(r->term, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  r->mode = host::termgfx::choose_mode(env, seqs, forced);
  // What the database does not know for this terminal (a kind of image the
  // user asked for) from its fallback, which has every sequence.
  if (ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default())) {
    chafa_term_info_supplement(r->term, fallback);
    chafa_term_info_unref(fallback);
  }
  // Block elements and the space: the machine's pixels are square-edged, and
  // every terminal font has these. A locale of another character set than
  // UTF-8 gets ASCII symbols, which any terminal shows as they are.
  r->symbols = chafa_symbol_map_new();
  const bool utf8 = host::termgfx::utf8_locale(env_value(envp, "LC_ALL"), env_value(envp, "LC_CTYPE"),
                                               env_value(envp, "LANG"));
  chafa_symbol_map_add_by_tags(r->symbols, utf8 ? ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE)
                                                : ChafaSymbolTags(CHAFA_SYMBOL_TAG_ASCII));
  r->ascii = !utf8;
  *mode = r->mode;
  return r;
}

void drop_canvases(Renderer* r) {
  for (ChafaCanvas* c : r->canvases)
    if (c) chafa_canvas_unref(c);
  r->canvases.clear();
  r->any_shown = false;
}

// A canvas of `rows` rows of the image's columns.
ChafaCanvas* new_canvas(const Renderer* r, const z100_termgfx_image* image, unsigned rows) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, gint(image->columns), gint(rows));
  if (image->cell_width > 0 && image->cell_height > 0)
    chafa_canvas_config_set_cell_geometry(config, gint(image->cell_width), gint(image->cell_height));
  chafa_canvas_config_set_pixel_mode(config, pixel_mode(r->mode.pixels));
  chafa_canvas_config_set_canvas_mode(
      config, r->mode.pixels == Z100_TERMGFX_SYMBOLS ? canvas_mode(r->mode.colours) : CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_symbol_map(config, r->symbols);
  // Eight flat colours: dithering would only add noise.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  // A symbols canvas is drawn by chafa once, black, before its cells are
  // set: with the least work.
  if (r->mode.pixels == Z100_TERMGFX_SYMBOLS) chafa_canvas_config_set_work_factor(config, 0.0f);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  // Symbols are set cell by cell on a canvas drawn once, black.
  if (canvas && r->mode.pixels == Z100_TERMGFX_SYMBOLS) {
    static constexpr uint8_t kBlack[3] = {0, 0, 0};
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, kBlack, 1, 1, 3);
  }
  return canvas;
}

ChafaCanvas* canvas_of(Renderer* r, const z100_termgfx_image* image, unsigned rows) {
  if (r->canvases.size() <= rows) r->canvases.resize(rows + 1, nullptr);
  if (!r->canvases[rows]) r->canvases[rows] = new_canvas(r, image, rows);
  return r->canvases[rows];
}

// The image scaled to kCellPixels a cell each way, each pixel the one of the
// image it falls on.
void scale(const z100_termgfx_image* image, std::vector<uint8_t>& out) {
  const unsigned width = image->columns * kCellPixels, height = image->rows * kCellPixels;
  out.resize(std::size_t(width) * height * 3);
  std::vector<unsigned> from_x(width);
  for (unsigned x = 0; x < width; ++x) from_x[x] = unsigned(uint64_t(x) * image->width / width) * 3;
  unsigned scaled_row = ~0u;
  for (unsigned y = 0; y < height; ++y) {
    const unsigned sy = unsigned(uint64_t(y) * image->height / height);
    uint8_t* row = &out[std::size_t(y) * width * 3];
    if (sy == scaled_row) {  // the image's row again: a copy of the line above
      std::memcpy(row, row - std::size_t(width) * 3, std::size_t(width) * 3);
      continue;
    }
    const uint8_t* in = image->rgb + std::size_t(sy) * image->width * 3;
    for (unsigned x = 0; x < width; ++x) std::memcpy(row + std::size_t(x) * 3, in + from_x[x], 3);
    scaled_row = sy;
  }
}

// Draws rows [from, to) of the scaled image into row_bytes.
// The block symbols a cell is drawn with: each as the pixels of its cell
// that are its foreground, bit 8 y + x for the pixel x, y.
struct Symbol {
  gunichar c;
  uint64_t shape;
};

constexpr uint64_t rows_from(unsigned top, unsigned bottom) {  // pixel rows top..bottom-1
  uint64_t m = 0;
  for (unsigned y = top; y < bottom; ++y) m |= uint64_t(0xff) << (8 * y);
  return m;
}
constexpr uint64_t columns_from(unsigned left, unsigned right) {
  uint64_t m = 0;
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = left; x < right; ++x) m |= uint64_t(1) << (8 * y + x);
  return m;
}
constexpr uint64_t kUpperLeft = rows_from(0, 4) & columns_from(0, 4), kUpperRight = rows_from(0, 4) & columns_from(4, 8),
                   kLowerLeft = rows_from(4, 8) & columns_from(0, 4), kLowerRight = rows_from(4, 8) & columns_from(4, 8);

// The full block first: a cell of one colour is drawn with it.
constexpr Symbol kSymbols[] = {
    {0x2588, ~uint64_t(0)},
    {0x2580, rows_from(0, 4)},     {0x2584, rows_from(4, 8)},    {0x258C, columns_from(0, 4)},
    {0x2590, columns_from(4, 8)},  {0x2581, rows_from(7, 8)},    {0x2582, rows_from(6, 8)},
    {0x2583, rows_from(5, 8)},     {0x2585, rows_from(3, 8)},    {0x2586, rows_from(2, 8)},
    {0x2587, rows_from(1, 8)},     {0x2594, rows_from(0, 1)},    {0x258F, columns_from(0, 1)},
    {0x258E, columns_from(0, 2)},  {0x258D, columns_from(0, 3)}, {0x258B, columns_from(0, 5)},
    {0x258A, columns_from(0, 6)},  {0x2589, columns_from(0, 7)}, {0x2595, columns_from(7, 8)},
    {0x2596, kLowerLeft},          {0x2597, kLowerRight},        {0x2598, kUpperLeft},
    {0x259D, kUpperRight},         {0x259A, kUpperLeft | kLowerRight},
    {0x259E, kUpperRight | kLowerLeft},
    {0x2599, kUpperLeft | kLowerLeft | kLowerRight},  {0x259B, kUpperLeft | kUpperRight | kLowerLeft},
    {0x259C, kUpperLeft | kUpperRight | kLowerRight}, {0x259F, kUpperRight | kLowerLeft | kLowerRight},
};

// Where the terminal takes ASCII only: the space (the cell in its background
// colour, first, so a cell of one colour is drawn with it) and the few
// characters that fill a part of a cell as a line.
constexpr Symbol kAsciiSymbols[] = {
    {' ', 0},
    {'_', rows_from(7, 8)},
    {'-', rows_from(3, 5)},
    {'|', columns_from(3, 5)},
};

// The symbol and its two colours (0xRRGGBB) that show most of a cell's 64
// pixels in their own colour, of the block symbols or (`ascii`) the ASCII
// ones; `pixels` is the cell's first pixel, `stride` the bytes from a pixel
// row to the next.
void choose_cell(const uint8_t* pixels, std::size_t stride, bool ascii, gunichar& c, gint& fg, gint& bg) {
  constexpr int kMost = 64;
  uint32_t colour[kMost];
  uint64_t where[kMost];
  int colours = 0;
  for (unsigned y = 0; y < kCellPixels; ++y) {
    const uint8_t* p = pixels + stride * y;
    for (unsigned x = 0; x < kCellPixels; ++x, p += 3) {
      const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      int k = 0;
      while (k < colours && colour[k] != rgb) ++k;
      if (k == colours) {
        colour[k] = rgb;
        where[k] = 0;
        ++colours;
      }
      where[k] |= uint64_t(1) << (8 * y + x);
    }
  }
  int best = -1;
  const Symbol* const first = ascii ? std::begin(kAsciiSymbols) : std::begin(kSymbols);
  const Symbol* const last = ascii ? std::end(kAsciiSymbols) : std::end(kSymbols);
  for (const Symbol* symbol = first; symbol != last; ++symbol) {
    const Symbol& s = *symbol;
    int on = 0, off = 0, f = 0, b = 0;
    for (int k = 0; k < colours; ++k) {
      const int in = __builtin_popcountll(where[k] & s.shape), out = __builtin_popcountll(where[k] & ~s.shape);
      if (in > on) on = in, f = k;
      if (out > off) off = out, b = k;
    }
    if (on + off > best) {
      best = on + off;
      c = s.c;
      fg = gint(colour[f]);
      bg = gint(colour[s.shape == ~uint64_t(0) ? f : b]);
      if (s.shape == 0) fg = bg;  // the space: its background alone
      if (best == 64) return;
    }
  }
}

bool draw_rows(Renderer* r, const z100_termgfx_image* image, unsigned from, unsigned to) {
  ChafaCanvas* canvas = canvas_of(r, image, to - from);
  if (!canvas) return false;
  const unsigned width = image->columns * kCellPixels;
  const std::size_t stride = std::size_t(width) * 3, row_size = stride * kCellPixels;
  for (unsigned row = from; row < to; ++row)
    for (unsigned column = 0; column < image->columns; ++column) {
      gunichar c = ' ';
      gint fg = 0, bg = 0;
      choose_cell(r->scaled.data() + row_size * row + std::size_t(column) * kCellPixels * 3, stride, r->ascii, c, fg,
                  bg);
      chafa_canvas_set_char_at(canvas, gint(column), gint(row - from), c);
      chafa_canvas_set_colors_at(canvas, gint(column), gint(row - from), fg, bg);
    }
  GString* printed = chafa_canvas_print(canvas, r->term);
  if (!printed) return false;
  // Rows separated by line feeds; each ends with the attributes reset, so a
  // row's bytes draw it whatever was drawn before.
  const std::string_view text(printed->str, printed->len);
  std::size_t at = 0;
  for (unsigned row = from; row < to; ++row) {
    if (at > text.size()) at = text.size();
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row_text = text.substr(at, end - at);
    // The reset a print starts with: a row is drawn with the attributes reset.
    if (row_text.starts_with(kReset)) row_text.remove_prefix(kReset.size());
    r->row_bytes[row].assign(row_text);
    at = end + 1;
  }
  g_string_free(printed, TRUE);
  return true;
}

size_t render_symbols(Renderer* r, const z100_termgfx_image* image, const char** bytes) {
  scale(image, r->scaled);
  r->row_bytes.resize(image->rows);
  const std::size_t row_size = std::size_t(image->columns) * kCellPixels * kCellPixels * 3;
  const bool all = image->whole || !r->any_shown || r->shown.size() != r->scaled.size();
  const auto changed = [&](unsigned row) {
    return all || std::memcmp(r->scaled.data() + row_size * row, r->shown.data() + row_size * row, row_size) != 0;
  };
  // Each run of changed rows drawn on a canvas of its height.
  for (unsigned row = 0; row < image->rows;) {
    if (!changed(row)) {
      ++row;
      continue;
    }
    unsigned end = row + 1;
    while (end < image->rows && changed(end)) ++end;
    if (!draw_rows(r, image, row, end)) {
      r->any_shown = false;
      return 0;
    }
    row = end;
  }
  r->out.clear();
  for (unsigned row = 0; row < image->rows; ++row) {
    if (row > 0) r->out += '\n';
    if (changed(row)) r->out += r->row_bytes[row];
  }
  std::swap(r->shown, r->scaled);
  r->any_shown = true;
  *bytes = r->out.data();
  return r->out.size();
}

size_t render(void* renderer, const z100_termgfx_image* image, const char** bytes) {
  auto* r = static_cast<Renderer*>(renderer);
  if (!r || !image || !image->rgb || image->width < 1 || image->height < 1 || image->columns < 1 || image->rows < 1)
    return 0;
  if (r->columns != image->columns || r->rows != image->rows || r->cell_width != image->cell_width ||
      r->cell_height != image->cell_height) {
    drop_canvases(r);
    r->columns = image->columns;
    r->rows = image->rows;
    r->cell_width = image->cell_width;
    r->cell_height = image->cell_height;
  }
  if (r->mode.pixels == Z100_TERMGFX_SYMBOLS) return render_symbols(r, image, bytes);
  ChafaCanvas* canvas = canvas_of(r, image, image->rows);
  if (!canvas) return 0;
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, image->rgb, gint(image->width), gint(image->height),
                               gint(image->width * 3));
  if (r->printed) g_string_free(r->printed, TRUE);
  r->printed = chafa_canvas_print(canvas, r->term);
  if (!r->printed) return 0;
  *bytes = r->printed->str;
  return r->printed->len;
}

void close(void* renderer) {
  auto* r = static_cast<Renderer*>(renderer);
  if (!r) return;
  drop_canvases(r);
  if (r->printed) g_string_free(r->printed, TRUE);
  if (r->symbols) chafa_symbol_map_unref(r->symbols);
  if (r->term) chafa_term_info_unref(r->term);
  delete r;
}

constexpr z100_termgfx_api kApi = {
    .version = Z100_TERMGFX_VERSION,
    .open = open,
    .render = render,
    .close = close,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const z100_termgfx_api* z100_termgfx_entry(void) { return &kApi; }
