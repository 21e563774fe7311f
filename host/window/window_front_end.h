// SPDX-License-Identifier: MIT
// The window front end: the frame scaled to a window of the window module
// (z100-window.so), its keyboard and pointer. F12's numbered screenshots are
// host/captures/png.h's write_numbered_png.
#pragma once
#include <memory>
#include <string>

#include "host/run/front_end.h"
#include "host/window/module/window_abi.h"

namespace host {

// What the window needs from the options.
struct WindowSettings {
  std::string title;         // the program's name
  bool square_pixels = false;  // else the monitor's 4:3
  unsigned scale = 0;        // the first size as a multiple of the frame; 0: what fits
  std::string capture_dir;   // where F12 and Shift+F12 save; empty: the current directory
  const mandelbrot::PictureDescription* picture = nullptr;  // an explorer's picture, explored with the pointer
  unsigned record_seconds = 8;  // Shift+F12's recordings play the drawing in about this long
};

// A window (the window module, opened by start()): the frame scaled to the
// window, its keyboard as typed keys, F12 screenshots; open on the final
// screen after the program ends until a key or close.
std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings);

// The window module's table, or null with a one-line reason: no display
// server, the module missing or of another version.
const z100_window_api* open_window_module(std::string& error);

// The window front end over `api` (null: the module's, opened by start()).
std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings, const z100_window_api* api);

}  // namespace host
