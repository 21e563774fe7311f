// SPDX-License-Identifier: MIT
// The `none` front end: no live display.
#pragma once
#include <memory>

#include "host/run/front_end.h"

namespace host {

// No live display: console bytes go raw to standard output; keys come from
// standard input as redirected input (not echoed).
std::unique_ptr<FrontEnd> make_none_front_end();

}  // namespace host
