// SPDX-License-Identifier: MIT
// Small POSIX helpers shared by the front ends.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Writes every byte, retrying after EINTR and partial writes. False on error.
bool write_all(int fd, std::string_view bytes);

// Where a write through `path` makes its file when `path` is a symbolic link
// that names nothing yet (a dangling link, perhaps through further links), as
// the shell's `>` does: the name at the end of the links, each link's text
// read from its own folder. "" when `path` is no such link; "" with errno set
// to ELOOP when the links go round, or to EACCES at a link the system would
// not follow for this user (one in a sticky folder others may write, owned by
// neither the user nor the folder's owner).
std::string dangling_link_end(const std::string& path);

// The running executable's full name as the system knows it (links resolved),
// or "" if unknown; and its folder, with a trailing '/', or "".
std::string executable_path();
std::string executable_dir();

}  // namespace host
