// Small POSIX helpers shared by the front ends.
#pragma once
#include <string_view>

namespace host {

// Writes every byte, retrying after EINTR and partial writes. False on error.
bool write_all(int fd, std::string_view bytes);

}  // namespace host
