// SPDX-License-Identifier: MIT
// The window module: an SDL2 window showing the frames it is given, scaled to
// the window with nearest-neighbour sampling at the shape asked for, and its
// keyboard as console keys. The renderer is whichever SDL finds (accelerated
// or software); nothing needs OpenGL. Every entry catches what it throws: no
// C++ exception crosses into the executable.
#include <SDL.h>
#include <SDL_syswm.h>  // with SDL's X11 driver, Xlib's types
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "host/window/module/keymap.h"
#include "host/window/module/layout.h"
#include "host/window/module/window_abi.h"

using host::window::KeyAction;
using host::window::Size;

struct z100_window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t texture_width = 0, texture_height = 0;
  std::vector<uint32_t> pixels;  // the frame shown, ARGB, kept for redraws after a device reset
  Size display{640, 480};        // the frame's shape as shown
  uint32_t scale = 1;            // the window's first size as a multiple of `display`
  bool full_screen = false;
  SDL_Rect band{0, 0, 0, 0};     // the band over the frame, in its pixels; w 0: none
  bool frame_resized = false;    // the frame's size changed: the pointer's frame pixel with it
  unsigned long x_window = 0;    // on X11, the window's own id
  bool destroyed = false;        // ...and another program has destroyed it
  char lost[Z100_WINDOW_LOST_SIZE] = "";  // once the window is gone, the line saying why
};

namespace {

// A display server that goes away (killed, its connection dropped) ends the
// run at once, as nothing can be shown any more: one line naming the program,
// the server and the reason, and status 3, the status of a display that
// cannot be had. Nothing is half written then: captures are written between
// the module's calls, never inside them. Xlib's own handler would print a
// line that names no program and end with 1, the explorer's stop status.
char g_program[128] = "z100";
char g_display[128] = "";

extern "C" int display_lost(void*) {
  const int reason = errno;
  char line[512];
  int n = std::snprintf(line, sizeof line, "%s: lost the display server %s", g_program, g_display);
  if (reason != 0 && reason != EAGAIN && n > 0 && size_t(n) < sizeof line)
    n += std::snprintf(line + n, sizeof line - size_t(n), ": %s", std::strerror(reason));
  if (n > 0 && size_t(n) < sizeof line - 1) {
    line[n++] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(n));
  }
  ::_exit(3);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A request the display server refuses (a protocol error) goes to Xlib's
// error handler, whose own prints six lines and exits with 1. Here the first
// is noted instead, and the window says at its next look that it is lost;
// the run then ends at once, as it does for a window closed, with status 3,
// the status of a display that cannot be had, and one line saying why. The
// errors after the first follow from it (requests on a window that is gone)
// and are let pass. A window destroyed by another program is seen as such:
// by its DestroyNotify, or by an error naming it as a window that is not.
struct ProtocolError {
  bool seen = false;
  int code = 0;
  unsigned long resource = 0;
  char text[128] = "";
};
ProtocolError g_error;
using GetErrorText = int (*)(Display*, int, char*, int);
GetErrorText g_error_text = nullptr;

extern "C" int protocol_error(Display* display, XErrorEvent* e) {
  if (g_error.seen) return 0;
  g_error.seen = true;
  g_error.code = e->error_code;
  g_error.resource = e->resourceid;
  g_error.text[0] = '\0';
  if (g_error_text) g_error_text(display, e->error_code, g_error.text, int(sizeof g_error.text));  // makes no request
  if (!g_error.text[0]) std::snprintf(g_error.text, sizeof g_error.text, "error %d", int(e->error_code));
  return 0;
}
#endif

// Before SDL starts, on X11: protocol_error as Xlib's error handler. SDL puts
// a handler of its own in front of the one it finds, passes every error on
// to it, and puts it back as it ends, so that the errors of the window's
// last requests (destroying a window that is gone) come here too.
void watch_errors(const char* program) {
  std::snprintf(g_program, sizeof g_program, "%s", program);
  const char* display = SDL_getenv("DISPLAY");
  std::snprintf(g_display, sizeof g_display, "%s", display ? display : "");
#if defined(SDL_VIDEO_DRIVER_X11)
  g_error = {};
  if (!display || !*display) return;
  static void* const xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);  // the library SDL loads; kept
  if (!xlib) return;
  g_error_text = reinterpret_cast<GetErrorText>(::dlsym(xlib, "XGetErrorText"));
  using Handler = int (*)(Display*, XErrorEvent*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetErrorHandler"))) set(protocol_error);
#endif
}

// Whether the window is gone; if so, w->lost says why.
bool lost(z100_window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (w->lost[0] || (!w->destroyed && !g_error.seen)) return w->lost[0] != '\0';
  const bool named = g_error.seen && g_error.resource == w->x_window &&
                     (g_error.code == BadWindow || g_error.code == BadDrawable);
  // A line too long for its room is cut short.
  const int n =
      w->destroyed || named
          ? std::snprintf(w->lost, sizeof w->lost,
                          "lost the window on the display server %s: another program destroyed it", g_display)
          : std::snprintf(w->lost, sizeof w->lost, "lost the window on the display server %s: the server reported %s",
                          g_display, g_error.text);
  if (n <= 0) std::snprintf(w->lost, sizeof w->lost, "lost the window");
#endif
  return w->lost[0] != '\0';
}

// On X11, display_lost in place of Xlib's handler. SDL2 loads Xlib itself,
// so it is reached through the library SDL has loaded.
void watch_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) set(display_lost);
  ::dlclose(xlib);  // SDL keeps it loaded
}

void set_error(char* error, size_t size, const char* what) {
  if (size) std::snprintf(error, size, "%s: %s", what, SDL_GetError());
}

// The frame, fitted into the window's drawable area, with black borders.
void draw(z100_window* w) {
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(w->renderer, &out_w, &out_h) != 0) return;
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  if (w->texture) {
    const host::window::Rect r = host::window::fit(w->display, {uint32_t(out_w), uint32_t(out_h)});
    const SDL_Rect dst{r.x, r.y, int(r.width), int(r.height)};
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    if (w->band.w > 0 && w->texture_width && w->texture_height) {
      // A white line with a black one inside it: seen over any colour.
      const auto at = [](int v, uint32_t size, int32_t origin, uint32_t length) {
        return origin + int(int64_t(v) * length / size);
      };
      SDL_Rect outline{at(w->band.x, w->texture_width, r.x, r.width), at(w->band.y, w->texture_height, r.y, r.height),
                       0, 0};
      outline.w = at(w->band.x + w->band.w, w->texture_width, r.x, r.width) - outline.x;
      outline.h = at(w->band.y + w->band.h, w->texture_height, r.y, r.height) - outline.y;
      SDL_SetRenderDrawColor(w->renderer, 255, 255, 255, 255);
      SDL_RenderDrawRect(w->renderer, &outline);
      const SDL_Rect inner{outline.x + 1, outline.y + 1, outline.w - 2, outline.h - 2};
      SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
      if (inner.w > 0 && inner.h > 0) SDL_RenderDrawRect(w->renderer, &inner);
    }
  }
  SDL_RenderPresent(w->renderer);
}

bool make_texture(z100_window* w, uint32_t width, uint32_t height) {
  if (w->texture) SDL_DestroyTexture(w->texture);
  w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 int(width), int(height));
  w->texture_width = w->texture ? width : 0;
  w->texture_height = w->texture ? height : 0;
  return w->texture != nullptr;
}

void upload(z100_window* w) {
  if (w->texture && !w->pixels.empty())
    SDL_UpdateTexture(w->texture, nullptr, w->pixels.data(), int(w->texture_width * 4));
}

void toggle_full_screen(z100_window* w) {
  const bool on = !w->full_screen;
  if (SDL_SetWindowFullscreen(w->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) w->full_screen = on;
}

// A point of the window (its own coordinates) in the frame's pixels.
void frame_point(z100_window* w, int32_t wx, int32_t wy, double& x, double& y) {
  int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
  x = y = -1;
  if (SDL_GetRendererOutputSize(w->renderer, &out_w, &out_h) != 0 || !w->texture_width) return;
  SDL_GetWindowSize(w->window, &win_w, &win_h);
  if (win_w <= 0 || win_h <= 0) return;
  const host::window::Rect r = host::window::fit(w->display, {uint32_t(out_w), uint32_t(out_h)});
  if (!r.width || !r.height) return;
  const double ox = double(wx) * out_w / win_w, oy = double(wy) * out_h / win_h;  // high-DPI outputs
  x = (ox - r.x) * w->texture_width / r.width;
  y = (oy - r.y) * w->texture_height / r.height;
}

void add_pointer(z100_window* w, z100_window_events* out, uint32_t kind, int32_t wx, int32_t wy, int32_t wheel) {
  z100_window_pointer p{kind, wheel, 0, 0};
  frame_point(w, wx, wy, p.x, p.y);
  if (kind == Z100_POINTER_MOVE && out->pointer_count && out->pointer[out->pointer_count - 1].kind == kind) {
    out->pointer[out->pointer_count - 1] = p;
    return;
  }
  if (out->pointer_count < Z100_WINDOW_MAX_POINTER) out->pointer[out->pointer_count++] = p;
}

// One event: keys and flags into `out`; `redraw` when the window needs it.
void handle(z100_window* w, const SDL_Event& e, z100_window_events* out, bool& redraw) {
  switch (e.type) {
    case SDL_QUIT:
      out->flags |= Z100_WINDOW_CLOSED;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->flags |= Z100_WINDOW_CLOSED; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw = true; break;
        case SDL_WINDOWEVENT_LEAVE: add_pointer(w, out, Z100_POINTER_LEAVE, -1, -1, 0); break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (make_texture(w, w->texture_width, w->texture_height)) upload(w);
      redraw = true;
      break;
    case SDL_KEYDOWN: {
      const host::window::KeyResult k = host::window::map_key(e.key.keysym.sym, e.key.keysym.mod);
      if (k.is_key && !e.key.repeat) out->flags |= Z100_WINDOW_KEY_PRESSED;
      switch (k.action) {
        case KeyAction::kBytes:  // held keys repeat, as on the keyboard
          for (uint8_t i = 0; i < k.count && out->key_count < Z100_WINDOW_MAX_KEYS; ++i)
            out->keys[out->key_count++] = k.bytes[i];
          break;
        case KeyAction::kInterrupt: out->flags |= Z100_WINDOW_INTERRUPT; break;
        case KeyAction::kScreenshot:
          if (!e.key.repeat) ++out->screenshots;
          break;
        case KeyAction::kRecord:
          if (!e.key.repeat) ++out->recordings;
          break;
        case KeyAction::kFullScreen:
          if (!e.key.repeat) {
            toggle_full_screen(w);
            redraw = true;
          }
          break;
        case KeyAction::kBack:
        case KeyAction::kForward: {
          int mx = 0, my = 0;
          SDL_GetMouseState(&mx, &my);
          add_pointer(w, out, k.action == KeyAction::kBack ? Z100_POINTER_BACK : Z100_POINTER_FORWARD, mx, my, 0);
          break;
        }
        case KeyAction::kNone: break;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      add_pointer(w, out, Z100_POINTER_MOVE, e.motion.x, e.motion.y, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT)
        add_pointer(w, out, down ? Z100_POINTER_PRESS : Z100_POINTER_RELEASE, e.button.x, e.button.y, 0);
      else if (down && (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_X1))
        add_pointer(w, out, Z100_POINTER_BACK, e.button.x, e.button.y, 0);
      else if (down && e.button.button == SDL_BUTTON_X2)
        add_pointer(w, out, Z100_POINTER_FORWARD, e.button.x, e.button.y, 0);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int32_t turn = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      if (turn) add_pointer(w, out, Z100_POINTER_WHEEL, mx, my, turn);
      break;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWMEVENT:  // every X event, to see the one SDL does not report: the window destroyed
      if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
          e.syswm.msg->msg.x11.event.type == DestroyNotify &&
          e.syswm.msg->msg.x11.event.xdestroywindow.window == w->x_window)
        w->destroyed = true;
      break;
#endif
    case SDL_TEXTINPUT:
      out->key_count += uint32_t(host::window::text_bytes(e.text.text, out->keys + out->key_count,
                                                          Z100_WINDOW_MAX_KEYS - out->key_count));
      break;
    default:
      break;
  }
}

z100_window* window_open(const z100_window_open_args* args, char* error, size_t error_size) {
  // Signals keep their own meaning (Ctrl-C in the terminal ends the process
  // as it would any other); the screen saver is not held off by a picture.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Only the display server the environment names: a window that cannot open
  // there must fail, not land on another video driver nobody sees (the
  // console's KMS, an off-screen one). SDL_VIDEODRIVER, when set, decides.
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 && has_wayland ? "x11,wayland" : has_wayland ? "wayland" : "x11");
  watch_errors(args->title);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    set_error(error, error_size, "cannot start SDL video");
    return nullptr;
  }
  watch_display();  // the connection is open from here
  z100_window* w = nullptr;
  try {
    w = new z100_window;
  } catch (const std::bad_alloc&) {
    std::snprintf(error, error_size, "out of memory");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->display = host::window::display_size(args->frame_width, args->frame_height, args->aspect_x, args->aspect_y);
  uint32_t scale = args->scale;
  if (scale == 0) {
    // The largest whole multiple within nine tenths of the desktop, leaving
    // room for the window's frame and the desktop's panels.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
      scale = host::window::fitting_scale(w->display, {uint32_t(usable.w) * 9 / 10, uint32_t(usable.h) * 9 / 10});
    else
      scale = 1;
  }
  w->scale = scale;
  w->window = SDL_CreateWindow(args->title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               int(w->display.width * scale), int(w->display.height * scale),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window) {
    set_error(error, error_size, "cannot open a window");
    delete w;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // No vsync: presenting must never hold up the drawing.
  w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) {
    set_error(error, error_size, "cannot draw in the window");
    SDL_DestroyWindow(w->window);
    delete w;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  watch_display();  // again: a renderer's driver may have set its own
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w->window, &info) && info.subsystem == SDL_SYSWM_X11) {
    w->x_window = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  SDL_StartTextInput();
  draw(w);
  return w;
}

void window_present(z100_window* w, const uint8_t* index, uint32_t width, uint32_t height, uint32_t aspect_x,
                    uint32_t aspect_y, const uint8_t* palette_rgb, uint32_t palette_size) {
  if (w->lost[0]) return;  // nothing to draw on
  try {
    uint32_t colours[256] = {};
    for (uint32_t i = 0; i < palette_size && i < 256; ++i)
      colours[i] = 0xFF000000u | uint32_t(palette_rgb[3 * i]) << 16 | uint32_t(palette_rgb[3 * i + 1]) << 8 |
                   palette_rgb[3 * i + 2];
    const std::size_t n = std::size_t(width) * height;
    w->pixels.resize(n);
    for (std::size_t i = 0; i < n; ++i) w->pixels[i] = colours[index[i]];
  } catch (const std::bad_alloc&) {
    return;  // the last frame stays
  }
  const Size shape = host::window::display_size(width, height, aspect_x, aspect_y);
  if (!(shape == w->display)) {
    // A new mode of another shape: a window still at its first scale follows
    // it; one the user has sized keeps its size.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->window, &ww, &wh);
    if (!w->full_screen && uint32_t(ww) == w->display.width * w->scale && uint32_t(wh) == w->display.height * w->scale)
      SDL_SetWindowSize(w->window, int(shape.width * w->scale), int(shape.height * w->scale));
    w->display = shape;
  }
  if (width != w->texture_width || height != w->texture_height) {
    if (!make_texture(w, width, height)) return;
    w->frame_resized = true;
  }
  upload(w);
  draw(w);
}

void window_events(z100_window* w, int32_t timeout_ms, z100_window_events* out) {
  out->key_count = 0;
  out->flags = 0;
  out->screenshots = 0;
  out->recordings = 0;
  out->pointer_count = 0;
  bool redraw = false;
  SDL_Event e;
  // Take events while another text event's bytes would still fit; the rest
  // wait in SDL's queue for the next call.
  const auto room = [out] {
    return Z100_WINDOW_MAX_KEYS - out->key_count >= SDL_TEXTINPUTEVENT_TEXT_SIZE &&
           out->pointer_count < Z100_WINDOW_MAX_POINTER;
  };
  // The pointer stands still over a frame of another size (the picture after
  // the console's text): its frame pixel is another, said as a move.
  if (w->frame_resized) {
    w->frame_resized = false;
    int mx = 0, my = 0;
    if (SDL_GetMouseFocus() == w->window) {
      SDL_GetMouseState(&mx, &my);
      add_pointer(w, out, Z100_POINTER_MOVE, mx, my, 0);
      timeout_ms = 0;
    }
  }
  if (timeout_ms > 0 ? SDL_WaitEventTimeout(&e, timeout_ms) : SDL_PollEvent(&e)) {
    handle(w, e, out, redraw);
    while (room() && SDL_PollEvent(&e)) handle(w, e, out, redraw);
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  // An error, and the window's DestroyNotify (which came before it) perhaps
  // still waiting: the events are of no more use, only that one.
  if (g_error.seen && !w->destroyed && !w->lost[0])
    while (SDL_PollEvent(&e))
      if (e.type == SDL_SYSWMEVENT) handle(w, e, out, redraw);
#endif
  if (lost(w)) {
    out->flags |= Z100_WINDOW_LOST;
    std::snprintf(out->lost, sizeof out->lost, "%s", w->lost);
    return;
  }
  if (redraw) draw(w);
}

void window_set_title(z100_window* w, const char* title) {
  if (!w->lost[0]) SDL_SetWindowTitle(w->window, title);
}

void window_set_band(z100_window* w, int32_t x, int32_t y, uint32_t width, uint32_t height) {
  if (w->lost[0]) return;
  const SDL_Rect band{x, y, int(width), int(height)};
  if (band.x == w->band.x && band.y == w->band.y && band.w == w->band.w && band.h == w->band.h) return;
  w->band = band;
  draw(w);
}

void window_close(z100_window* w) {
  if (!w) return;
  if (w->texture) SDL_DestroyTexture(w->texture);
  SDL_DestroyRenderer(w->renderer);
  SDL_DestroyWindow(w->window);
  delete w;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);  // counted: the last window's close ends SDL's video
}

constexpr z100_window_api kApi = {
    Z100_WINDOW_ABI_VERSION, window_open,     window_present, window_events,
    window_set_title,        window_close,    window_set_band,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const z100_window_api* z100_window_entry(void) { return &kApi; }
