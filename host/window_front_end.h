// SPDX-License-Identifier: MIT
// The window front end's parts that the tests reach: the front end over any
// table of window functions (the module's, or a test's own), and the
// numbering of F12's screenshots.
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

// "z100-0001.png" for 1: four digits at least.
std::string screenshot_name(unsigned number);

// Creates, empty, the first file screenshot_name(n) in `dir` ("" for the
// current one) with n from `next` up that does not exist yet; never opens an
// existing file. Sets `path` and moves `next` past the number taken. False
// with a message if the folder cannot take it.
bool create_screenshot_file(const std::string& dir, unsigned& next, std::string& path, std::string& error);

}  // namespace host
