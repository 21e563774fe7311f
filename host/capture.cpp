#include "host/capture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace host {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool open_for_writing(const std::string& path, File& f, std::string& error) {
  f.reset(std::fopen(path.c_str(), "wb"));
  if (!f) error = "cannot write " + path + ": " + std::strerror(errno);
  return bool(f);
}

bool close_checked(File& f, const std::string& path, std::string& error) {
  const bool ok = std::fflush(f.get()) == 0 && !std::ferror(f.get());
  if (std::fclose(f.release()) != 0 || !ok) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
}  // namespace

bool write_png(const platform::Frame& frame, const std::string& path, std::string& error) {
  if (frame.width == 0 || frame.height == 0) {
    error = "cannot write " + path + ": the display shows no lines";
    return false;
  }
  File f;
  if (!open_for_writing(path, f, error)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  std::vector<uint8_t> row(std::size_t(frame.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // pHYs gives pixels per unit on each axis: a pixel aspect of x:y (width:height)
  // is y pixels per unit across and x per unit down.
  png_set_pHYs(png, info, frame.aspect_y, frame.aspect_x, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (unsigned y = 0; y < frame.height; ++y) {
    const uint8_t* src = &frame.index[std::size_t(y) * frame.width];
    for (unsigned x = 0; x < frame.width; ++x) {
      std::memcpy(&row[std::size_t(x) * 3], frame.palette[src[x]].data(), 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return close_checked(f, path, error);
}

bool write_dump(const platform::Video& video, const std::string& path, std::string& error) {
  File f;
  if (!open_for_writing(path, f, error)) return false;
  for (const platform::Plane p : {platform::kBlue, platform::kRed, platform::kGreen}) {
    const auto& plane = video.plane(p);
    if (std::fwrite(plane.data(), 1, plane.size(), f.get()) != plane.size()) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return close_checked(f, path, error);
}

bool write_dump(const platform::Machine& m, const std::string& path, std::string& error) {
  const std::vector<uint8_t> memory = platform::shown_memory(m);
  File f;
  if (!open_for_writing(path, f, error)) return false;
  if (std::fwrite(memory.data(), 1, memory.size(), f.get()) != memory.size()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return close_checked(f, path, error);
}

}  // namespace host
