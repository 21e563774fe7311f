// SPDX-License-Identifier: MIT
// The screenshot: the displayed frame as a PNG.
#pragma once
#include <string>

#include "host/captures/capture_file.h"
#include "platform/frame.h"

namespace host {

// Writes the frame at its native resolution as a palette PNG (4 bits a pixel
// for up to 16 colours, else 8) with a pHYs chunk giving the pixel aspect,
// and a `comment` (Latin-1; none if empty) in a tEXt chunk named Comment.
// False with a message on failure.
bool write_png(const platform::Frame& frame, const std::string& path, std::string& error,
               const std::string& comment = {});

// F12's screenshots: "z100-0001.png" for 1, four digits at least, up to this.
inline constexpr unsigned kLastScreenshot = kLastNumbered;
std::string screenshot_name(unsigned number);

// Writes the frame as write_png does (with `comment`), as the first file screenshot_name(n) in
// `dir` ("" for the current folder) with n from `next` up that does not exist.
// The picture is given its name only once complete, and in one step that never
// opens or follows what is at a name already taken, so no one can swap the name
// for a link to another file meanwhile. Sets `path` and moves `next` past the
// number taken; false with a message, and nothing taken, on failure.
bool write_numbered_png(const platform::Frame& frame, const std::string& dir, unsigned& next,
                        std::string& path, std::string& error, const std::string& comment = {});

}  // namespace host
