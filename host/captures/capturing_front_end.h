// SPDX-License-Identifier: MIT
// The captures the options ask for (--screenshot, --dump-video, --record),
// taken at the capture moment around any front end.
#pragma once
#include <memory>
#include <string>

#include "host/run/front_end.h"
#include "host/run/options.h"
#include "host/run/run.h"

namespace host {

// Whether the captures of `options` can be taken: false with one line when
// the recording asked for cannot be written at all (giflib cannot be
// loaded). Asked before any display is opened, so that a run that cannot
// record draws nothing.
bool captures_can_be_taken(const Options& options, std::string& error);

// `front` with the captures of `options` taken at their moment; everything
// else is passed on to it.
std::unique_ptr<FrontEnd> with_captures(std::unique_ptr<FrontEnd> front, const Options& options,
                                        const ProgramInfo& info);

}  // namespace host
