// SPDX-License-Identifier: MIT
// The video dump: the raw memory of the display shown.
#pragma once
#include <string>

#include "platform/z100/video.h"

namespace platform {
class Machine;
}

namespace host {

// Writes the planes C000h, D000h, E000h, 65,536 bytes each, in that order,
// as every capture is written (host/captures/capture_file.h).
bool write_dump(const platform::Video& video, const std::string& path, std::string& error);
// Writes the memory of the display the monitor shows (platform::shown_memory).
bool write_dump(const platform::Machine& m, const std::string& path, std::string& error);

}  // namespace host
