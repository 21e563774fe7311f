// SPDX-License-Identifier: MIT
// The captures the options ask for (--screenshot, --dump-video, --record),
// taken at the capture moment around any front end.
#pragma once
#include <memory>

#include "host/run/front_end.h"
#include "host/run/options.h"
#include "host/run/run.h"

namespace host {

// `front` with the captures of `options` taken at their moment; everything
// else is passed on to it.
std::unique_ptr<FrontEnd> with_captures(std::unique_ptr<FrontEnd> front, const Options& options,
                                        const ProgramInfo& info);

}  // namespace host
