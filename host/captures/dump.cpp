// SPDX-License-Identifier: MIT
#include "host/captures/dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/captures/capture_file.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace host {

namespace {

// A short count is the failure sign; errno is read straight after it, before another call can
// change it.
bool fill(const uint8_t* bytes, std::size_t size, std::FILE* file, const std::string& name, std::string& error) {
  if (std::fwrite(bytes, 1, size, file) == size) return true;
  error = cannot_write(name, std::strerror(errno));
  return false;
}

}  // namespace

bool write_dump(const platform::Video& video, const std::string& path, std::string& error) {
  return write_capture_file(
      path,
      [&](std::FILE* file, const std::string& name, std::string& e) {
        // The file has no header or plane labels, so this order alone tells the planes apart: at
        // 65,536 bytes each, blue starts at 0, red at 65,536 and green at 131,072.
        for (const platform::Plane p : {platform::kBlue, platform::kRed, platform::kGreen}) {
          const auto& plane = video.plane(p);
          // The first failed plane ends the dump with `e` already set, and the false keeps the old
          // file.
          if (!fill(plane.data(), plane.size(), file, name, e)) return false;
        }
        return true;
      },
      error);
}

bool write_dump(const platform::Machine& m, const std::string& path, std::string& error) {
  // Taken before the target is touched, and held here because the lambda only refers to it.
  const std::vector<uint8_t> memory = platform::shown_memory(m);
  return write_capture_file(
      path,
      [&](std::FILE* file, const std::string& name, std::string& e) {
        return fill(memory.data(), memory.size(), file, name, e);
      },
      error);
}

}  // namespace host
