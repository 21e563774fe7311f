// SPDX-License-Identifier: MIT
// The two captures: the displayed frame as a PNG, and the raw plane dump.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/z100/video.h"

namespace host {

// Each capture replaces its file only once it is complete: on failure the old
// file is left as it was. A file the user may not write is refused, not
// replaced; another's file in a sticky folder, which may be written but not
// replaced, is written in place. A dangling link makes the file it names; a
// loop of links is refused. A failure gives one line naming the file and the
// reason, as "cannot write FILE: REASON".
//
// No temporary file is left whatever signal a handler may catch ends the
// process. Only SIGKILL, which none can, may leave one, ".NAME.NNNNNN" beside
// the target, and only where a private name exists: while an existing file
// is replaced (between the moment the complete file takes that name and its
// rename), and on a file system without unnamed files (O_TMPFILE) for the
// whole write. A new name is taken by the unnamed file in one step.

// Writes the frame at its native resolution as a palette PNG (4 bits a pixel
// for up to 16 colours, else 8) with a pHYs chunk giving the pixel aspect,
// and a `comment` (Latin-1; none if empty) in a tEXt chunk named Comment.
// False with a message on failure.
bool write_png(const platform::Frame& frame, const std::string& path, std::string& error,
               const std::string& comment = {});

// F12's screenshots: "z100-0001.png" for 1, four digits at least, up to this.
inline constexpr unsigned kLastScreenshot = 99999;
std::string screenshot_name(unsigned number);

// Writes the frame as write_png does (with `comment`), as the first file screenshot_name(n) in
// `dir` ("" for the current folder) with n from `next` up that does not exist.
// The picture is given its name only once complete, and in one step that never
// opens or follows what is at a name already taken, so no one can swap the name
// for a link to another file meanwhile. Sets `path` and moves `next` past the
// number taken; false with a message, and nothing taken, on failure.
bool write_numbered_png(const platform::Frame& frame, const std::string& dir, unsigned& next,
                        std::string& path, std::string& error, const std::string& comment = {});

// Other captures (a recording) as bytes already encoded: to the named
// `path`, or as the first file "z100-NNNN.EXTENSION" in `dir` with NNNN from
// `next` up that does not exist, numbered and named as write_numbered_png's.
bool write_capture(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error);
bool write_numbered_capture(const std::vector<uint8_t>& bytes, const std::string& dir, const char* extension,
                            unsigned& next, std::string& path, std::string& error);

// Writes the planes C000h, D000h, E000h, 65,536 bytes each, in that order.
bool write_dump(const platform::Video& video, const std::string& path, std::string& error);
// Writes the memory of the display the monitor shows (platform::shown_memory).
bool write_dump(const platform::Machine& m, const std::string& path, std::string& error);

}  // namespace host
