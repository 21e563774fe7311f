// SPDX-License-Identifier: MIT
// The window front end's parts that the tests reach: the front end over any
// table of window functions (the module's, or a test's own). F12's numbered
// screenshots are host/capture.h's write_numbered_png.
#pragma once
#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/window/window_abi.h"

namespace host {

// The window module's table, or null with a one-line reason: no display
// server, the module missing or of another version.
const z100_window_api* open_window_module(std::string& error);

// The window front end over `api` (null: the module's, opened by start()).
std::unique_ptr<FrontEnd> make_window_front_end(const WindowSettings& settings, const z100_window_api* api);

}  // namespace host
