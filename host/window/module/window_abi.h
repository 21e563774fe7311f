// SPDX-License-Identifier: MIT
/* The window module's interface: a C entry point returning a table of plain
 * functions over plain data. The module (z100-window.so, the only part that
 * links SDL2) and the executable share nothing else, not even a C++ run-time.
 * Both sides include this one header; a table whose version differs is refused. */
#ifndef Z100_HOST_WINDOW_WINDOW_ABI_H
#define Z100_HOST_WINDOW_WINDOW_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define Z100_WINDOW_ABI_VERSION 5u
#define Z100_WINDOW_ENTRY "z100_window_entry"

typedef struct z100_window z100_window;

/* The window's first size: the frame's size and pixel shape (width : height),
 * and the scale (0: the largest whole multiple that fits the desktop). */
typedef struct {
  const char* title;
  uint32_t frame_width, frame_height;
  uint32_t aspect_x, aspect_y;
  uint32_t scale;
} z100_window_open_args;

/* What one look at the window's events found. Keys are console key bytes
 * (an extended key is two: 0, then its scan code). */
enum {
  Z100_WINDOW_CLOSED = 1u << 0,      /* the window was closed */
  Z100_WINDOW_INTERRUPT = 1u << 1,   /* Ctrl-C in the window */
  Z100_WINDOW_KEY_PRESSED = 1u << 2, /* a key went down (not a modifier, F12, Shift+F12 or Alt+Enter) */
  Z100_WINDOW_LOST = 1u << 3,        /* the window is gone (another program destroyed it, or the display
                                        server refused a request): `lost` says so; said at every look after */
};
#define Z100_WINDOW_LOST_SIZE 256u
#define Z100_WINDOW_MAX_KEYS 64u

/* The pointer over the frame, in the frame's pixels (fractions kept; outside
 * the frame below 0 or at its size and beyond). Only the left button presses
 * and releases; the right button, the back button and Alt+Left go back, the
 * forward button and Alt+Right forward. Moves in a row are reported as the
 * last of them. */
enum {
  Z100_POINTER_MOVE = 1,
  Z100_POINTER_PRESS,   /* the left button went down */
  Z100_POINTER_RELEASE, /* ... and up */
  Z100_POINTER_BACK,    /* the right or the back button went down */
  Z100_POINTER_WHEEL,   /* wheel > 0: turned away from the user */
  Z100_POINTER_LEAVE,   /* the pointer left the window */
  Z100_POINTER_FORWARD, /* the forward button went down */
};
#define Z100_WINDOW_MAX_POINTER 32u
typedef struct {
  uint32_t kind;
  int32_t wheel;
  double x, y;
} z100_window_pointer;

typedef struct {
  uint8_t keys[Z100_WINDOW_MAX_KEYS];
  uint32_t key_count;
  uint32_t flags;
  uint32_t screenshots; /* F12 presses */
  z100_window_pointer pointer[Z100_WINDOW_MAX_POINTER];
  uint32_t pointer_count;
  uint32_t recordings; /* Shift+F12 presses */
  char lost[Z100_WINDOW_LOST_SIZE]; /* with Z100_WINDOW_LOST: one line saying what happened, NUL-terminated */
} z100_window_events;

typedef struct {
  uint32_t version; /* Z100_WINDOW_ABI_VERSION */
  /* Opens the window; null with a one-line reason in error (NUL-terminated). */
  z100_window* (*open)(const z100_window_open_args* args, char* error, size_t error_size);
  /* Shows a frame: one palette index a pixel, row by row, and the palette as
   * RGB triples. The pixel shape is width : height. */
  void (*present)(z100_window* w, const uint8_t* index, uint32_t width, uint32_t height,
                  uint32_t aspect_x, uint32_t aspect_y, const uint8_t* palette_rgb,
                  uint32_t palette_size);
  /* Handles the events there are, waiting up to timeout_ms (0: none) for the
   * first; redraws, resizes and Alt+Enter are handled inside. */
  void (*events)(z100_window* w, int32_t timeout_ms, z100_window_events* out);
  void (*set_title)(z100_window* w, const char* title);
  void (*close)(z100_window* w);
  /* Outlines a band over the frame shown, in the frame's pixels: top-left
   * (x, y), width x height; width 0 takes it away. Drawn over the window only,
   * never into a frame. */
  void (*set_band)(z100_window* w, int32_t x, int32_t y, uint32_t width, uint32_t height);
} z100_window_api;

typedef const z100_window_api* (*z100_window_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
