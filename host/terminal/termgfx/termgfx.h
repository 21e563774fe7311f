// SPDX-License-Identifier: MIT
/* The terminal-graphics module's interface: images of the screen as terminal
 * bytes (kitty, iTerm2 or sixel images, or colour block symbols).
 *
 * Plain C over plain data, so that the module (which links chafa and GLib)
 * and the executable need not share a C++ run-time. The executable opens
 * `z100-termgfx.so` only when a picture is to be shown and calls
 * z100_termgfx_entry() for the table below. */
#ifndef Z100_HOST_TERMGFX_TERMGFX_H
#define Z100_HOST_TERMGFX_TERMGFX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define Z100_TERMGFX_ENTRY "z100_termgfx_entry"
#define Z100_TERMGFX_VERSION 2u

/* How the image reaches the terminal. */
typedef enum {
  Z100_TERMGFX_SYMBOLS = 0, /* colour block symbols, one text row per line */
  Z100_TERMGFX_SIXEL = 1,
  Z100_TERMGFX_KITTY = 2,
  Z100_TERMGFX_ITERM2 = 3
} z100_termgfx_pixels;

/* The colours block symbols are drawn in. */
typedef enum {
  Z100_TERMGFX_COLOURS_16 = 0,
  Z100_TERMGFX_COLOURS_256 = 1,
  Z100_TERMGFX_COLOURS_DIRECT = 2 /* 24-bit */
} z100_termgfx_colours;

typedef struct {
  z100_termgfx_pixels pixels;
  z100_termgfx_colours colours;
} z100_termgfx_mode;

typedef struct {
  const uint8_t* rgb;      /* width x height pixels, 3 bytes each, row by row from the top */
  unsigned width, height;  /* at least 1 each */
  unsigned columns, rows;  /* the cells the image fills exactly, at least 1 each */
  unsigned cell_width, cell_height; /* one cell's size in pixels; 0: not known */
  int whole; /* symbols: nonzero for every row (the screen was cleared), else only the changed ones */
} z100_termgfx_image;

typedef struct {
  unsigned version; /* Z100_TERMGFX_VERSION */
  /* A renderer for the terminal the environment (NAME=VALUE strings, ended by
   * a null) describes. forced: -1 to choose, else a z100_termgfx_pixels the
   * user asked for. Stores the mode chosen. Null if it cannot be made. */
  void* (*open)(const char* const* envp, int forced, z100_termgfx_mode* mode);
  /* The bytes that draw the image with its top-left cell at the cursor; for
   * symbols, its rows separated by '\n' (the caller places each row), a row
   * empty where it is as the last render drew it (unless `whole`); each row
   * is drawn with the terminal's attributes reset before it and resets them
   * at its end. The bytes stay valid until the next render or close. 0 if it
   * failed. */
  size_t (*render)(void* renderer, const z100_termgfx_image* image, const char** bytes);
  void (*close)(void* renderer);
} z100_termgfx_api;

typedef const z100_termgfx_api* (*z100_termgfx_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
