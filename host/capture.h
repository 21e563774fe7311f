// SPDX-License-Identifier: MIT
// The two captures: the displayed frame as a PNG, and the raw plane dump.
#pragma once
#include <string>

#include "platform/frame.h"
#include "platform/z100/video.h"

namespace host {

// Each capture replaces its file only once it is complete: on failure the old
// file is left as it was. A failure gives one line naming the file and the
// reason, as "cannot write FILE: REASON".

// Writes the frame at its native resolution as a palette PNG (4 bits a pixel
// for up to 16 colours, else 8) with a pHYs chunk giving the pixel aspect,
// and a `comment` (Latin-1; none if empty) in a tEXt chunk named Comment.
// False with a message on failure.
bool write_png(const platform::Frame& frame, const std::string& path, std::string& error,
               const std::string& comment = {});

// Writes the planes C000h, D000h, E000h, 65,536 bytes each, in that order.
bool write_dump(const platform::Video& video, const std::string& path, std::string& error);
// Writes the memory of the display the monitor shows (platform::shown_memory).
bool write_dump(const platform::Machine& m, const std::string& path, std::string& error);

}  // namespace host
