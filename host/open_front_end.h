// SPDX-License-Identifier: MIT
// The front end a program's runs are shown in, opened as the options ask: the
// native programs' (host/open_front_end.cpp: none, the terminal or a window,
// with the captures the options ask for) or the page's (web/front_end.cpp).
// One of the two is linked; the run loop (host/run.cpp) is the same.
#pragma once
#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/options.h"

namespace host {

// The front end, started; null with a one-line reason in `error` and the
// status to end with in `status` when the display asked for cannot be had.
std::unique_ptr<FrontEnd> open_front_end(const Options& options, const ProgramInfo& info, std::string& error,
                                         int& status);

}  // namespace host
