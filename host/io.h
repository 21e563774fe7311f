// SPDX-License-Identifier: MIT
// Small POSIX helpers shared by the front ends.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Writes every byte, retrying after EINTR and partial writes. False on error.
bool write_all(int fd, std::string_view bytes);

// The running executable's full name as the system knows it (links resolved),
// or "" if unknown; and its folder, with a trailing '/', or "".
std::string executable_path();
std::string executable_dir();

}  // namespace host
