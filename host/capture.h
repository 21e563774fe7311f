// The two captures: the displayed frame as a PNG, and the raw plane dump.
#pragma once
#include <string>

#include "platform/frame.h"
#include "platform/video.h"

namespace host {

// Writes the frame at its native resolution, 8-bit RGB, with a pHYs chunk
// giving the pixel aspect. False with a message on failure.
bool write_png(const platform::Frame& frame, const std::string& path, std::string& error);

// Writes the planes C000h, D000h, E000h, 65,536 bytes each, in that order.
bool write_dump(const platform::Video& video, const std::string& path, std::string& error);
// Writes the memory of the display the monitor shows (platform::shown_memory).
bool write_dump(const platform::Machine& m, const std::string& path, std::string& error);

}  // namespace host
