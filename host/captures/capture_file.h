// SPDX-License-Identifier: MIT
// How every capture reaches its file: safely, whatever is at the name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Each capture replaces its file only once it is complete: on failure the old
// file is left as it was. A file the user may not write is refused, not
// replaced; another's file in a sticky folder, which may be written but not
// replaced, is written in place. A dangling link makes the file it names; a
// loop of links is refused. A target is resolved once: the check, the write
// and the replacement act on the one file checked, and a write in place
// follows no link and truncates only that file, so a name swapped meanwhile
// for another file or a link is refused ("it was swapped for another file
// meanwhile") and nothing is changed. A failure gives one line naming the
// file and the reason, as "cannot write FILE: REASON".
//
// No temporary file is left whatever signal a handler may catch ends the
// process. Only SIGKILL, which none can, may leave one, ".NAME.NNNNNN" beside
// the target, and only where a private name exists: while an existing file
// is replaced (between the moment the complete file takes that name and its
// rename), and on a file system without unnamed files (O_TMPFILE) for the
// whole write. A new name is taken by the unnamed file in one step.

// "cannot write PATH: REASON", the one line of a failed capture.
std::string cannot_write(const std::string& path, const std::string& reason);

// Writes a capture's content into the open `file`; `name` is the target as
// messages name it. False with a message (cannot_write) on failure.
using FillCapture = std::function<bool(std::FILE* file, const std::string& name, std::string& error)>;

// Writes `path` with what `fill` writes, replacing it as above. False with a
// message on failure, and the old file left as it was.
bool write_capture_file(const std::string& path, const FillCapture& fill, std::string& error);

// Numbered captures (F12's screenshots, Shift+F12's recordings):
// "z100-0001.EXTENSION" for 1, four digits at least, up to kLastNumbered.
inline constexpr unsigned kLastNumbered = 99999;
std::string numbered_name(unsigned number, const char* extension);

// Writes what `fill` writes as the first file numbered_name(n, extension) in
// `dir` ("" for the current folder) with n from `next` up that does not
// exist. The file is given its name only once complete, and in one step that
// never opens or follows what is at a name already taken, so no one can swap
// the name for a link to another file meanwhile. Sets `path` and moves `next`
// past the number taken; false with a message, and nothing taken, on failure.
bool write_numbered_capture_file(const std::string& dir, const char* extension, unsigned& next,
                                 std::string& path, const FillCapture& fill, std::string& error);

// Captures already encoded (a recording), as bytes: to the named `path`, or
// numbered in `dir` as write_numbered_capture_file names them.
bool write_capture(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error);
bool write_numbered_capture(const std::vector<uint8_t>& bytes, const std::string& dir, const char* extension,
                            unsigned& next, std::string& path, std::string& error);

}  // namespace host
