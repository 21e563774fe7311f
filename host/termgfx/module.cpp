// SPDX-License-Identifier: MIT
// The terminal-graphics module: the screen's frame as terminal bytes through
// chafa. The only code that links chafa and GLib; the executable reaches it
// through the plain table of termgfx.h.
#include <chafa.h>

#include <cstring>
#include <string_view>

#include "host/termgfx/choice.h"
#include "host/termgfx/termgfx.h"

namespace {

using host::termgfx::TermEnv;
using host::termgfx::TermSeqs;

struct Renderer {
  ChafaTermInfo* term = nullptr;
  z100_termgfx_mode mode{};
  ChafaSymbolMap* symbols = nullptr;
  // The canvas is kept while the image and cell sizes stay the same.
  ChafaCanvas* canvas = nullptr;
  unsigned columns = 0, rows = 0, cell_width = 0, cell_height = 0;
  GString* printed = nullptr;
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
  // every terminal font has these.
  r->symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(r->symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  *mode = r->mode;
  return r;
}

void drop_canvas(Renderer* r) {
  if (r->canvas) chafa_canvas_unref(r->canvas);
  r->canvas = nullptr;
}

size_t render(void* renderer, const z100_termgfx_image* image, const char** bytes) {
  auto* r = static_cast<Renderer*>(renderer);
  if (!r || !image || !image->rgb || image->width < 1 || image->height < 1 || image->columns < 1 || image->rows < 1)
    return 0;
  if (!r->canvas || r->columns != image->columns || r->rows != image->rows || r->cell_width != image->cell_width ||
      r->cell_height != image->cell_height) {
    drop_canvas(r);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, gint(image->columns), gint(image->rows));
    if (image->cell_width > 0 && image->cell_height > 0)
      chafa_canvas_config_set_cell_geometry(config, gint(image->cell_width), gint(image->cell_height));
    chafa_canvas_config_set_pixel_mode(config, pixel_mode(r->mode.pixels));
    chafa_canvas_config_set_canvas_mode(
        config, r->mode.pixels == Z100_TERMGFX_SYMBOLS ? canvas_mode(r->mode.colours) : CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config, r->symbols);
    // Eight flat colours: dithering would only add noise.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    r->canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    if (!r->canvas) return 0;
    r->columns = image->columns;
    r->rows = image->rows;
    r->cell_width = image->cell_width;
    r->cell_height = image->cell_height;
  }
  chafa_canvas_draw_all_pixels(r->canvas, CHAFA_PIXEL_RGB8, image->rgb, gint(image->width), gint(image->height),
                               gint(image->width * 3));
  if (r->printed) g_string_free(r->printed, TRUE);
  r->printed = chafa_canvas_print(r->canvas, r->term);
  if (!r->printed) return 0;
  *bytes = r->printed->str;
  return r->printed->len;
}

void close(void* renderer) {
  auto* r = static_cast<Renderer*>(renderer);
  if (!r) return;
  drop_canvas(r);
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
