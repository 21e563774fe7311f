// SPDX-License-Identifier: MIT
#include "host/captures/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/modules/system_library.h"

namespace host {

namespace {

// libpng, opened the first time a PNG is written (host/modules/system_library.h):
// a run that writes none maps neither it nor zlib, which it brings. Only the
// constants of zlib.h are used here.
#define Z100_PNG_FUNCTIONS(F)                                                                        \
  F(png_create_write_struct) F(png_create_info_struct) F(png_destroy_write_struct)                   \
  F(png_set_longjmp_fn) F(png_longjmp) F(png_error) F(png_get_error_ptr) F(png_get_io_ptr)           \
  F(png_set_write_fn) F(png_set_IHDR) F(png_set_PLTE) F(png_set_pHYs) F(png_set_text)                \
  F(png_set_filter) F(png_set_compression_strategy) F(png_set_compression_window_bits)               \
  F(png_set_compression_mem_level) F(png_set_check_for_invalid_index) F(png_write_info)              \
  F(png_write_row) F(png_write_end)

struct Libpng {
#define Z100_PNG_POINTER(name) decltype(&::name) name = nullptr;
  Z100_PNG_FUNCTIONS(Z100_PNG_POINTER)
#undef Z100_PNG_POINTER
  std::string error;  // why it could not be opened, if it could not
};

const Libpng& libpng() {
  static const Libpng lib = [] {
    Libpng l;
    SystemLibrary library("libpng", Z100_PNG_SONAME);
#define Z100_PNG_LOOK_UP(name) library.look_up(l.name, #name);
    Z100_PNG_FUNCTIONS(Z100_PNG_LOOK_UP)
#undef Z100_PNG_LOOK_UP
    l.error = library.error();
    return l;
  }();
  return lib;
}

// What libpng reports goes here instead of to standard error: the system's
// reason when a write failed, else libpng's own message.
struct PngSink {
  std::FILE* file;
  int write_errno = 0;
  char message[128] = {};
};

void png_failed(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(libpng().png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  libpng().png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}  // nothing a user could act on

void png_write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(libpng().png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->write_errno = errno != 0 ? errno : EIO;
    libpng().png_error(png, "write failed");
  }
}

void png_flush_bytes(png_structp) {}  // the file is flushed once, when complete

// The frame's row y as `depth`-bit palette indices: the frame's own bytes at
// 8 bits, else packed into `packed`, two pixels a byte, the left one in the
// high nibble.
const uint8_t* png_row(const platform::Frame& frame, unsigned y, int depth, uint8_t* packed) {
  const uint8_t* src = &frame.index[std::size_t(y) * frame.width];
  if (depth == 8) return src;
  // The width in hand: a store into `packed` could otherwise be the frame's
  // width changing, read again at every pair (and the loop not vectorised).
  const unsigned width = frame.width, pairs = width / 2;
  for (unsigned i = 0; i < pairs; ++i) packed[i] = uint8_t(src[2 * i] << 4 | (src[2 * i + 1] & 0x0F));
  if (width % 2 != 0) packed[pairs] = uint8_t(src[width - 1] << 4);
  return packed;
}

// A tEXt chunk with the keyword Comment (the text is Latin-1, uncompressed).
void add_comment(const Libpng& lib, png_structp png, png_infop info, const char* comment) {
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Comment");
  text.text = const_cast<char*>(comment);
  lib.png_set_text(png, info, &text, 1);
}

// Encodes the frame (palette indices, `depth` bits each) to sink->file, a row
// at a time through `packed`, room for one row: no copy of the whole picture
// is made. Plain data only from here on: libpng leaves by longjmp on failure.
bool encode_png(PngSink& sink, const platform::Frame& frame, int depth, const png_color* colours,
                int colour_count, uint8_t* packed, const char* comment) {
  const Libpng& lib = libpng();
  png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_failed, png_warned);
  png_infop info = png ? lib.png_create_info_struct(png) : nullptr;
  if (!info) {
    lib.png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  // png_jmpbuf, through the pointer.
  if (setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    lib.png_destroy_write_struct(&png, &info);
    return false;
  }
  lib.png_set_write_fn(png, &sink, png_write_bytes, png_flush_bytes);
  lib.png_set_IHDR(png, info, frame.width, frame.height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.png_set_PLTE(png, info, colours, colour_count);
  // pHYs gives pixels per unit on each axis: a pixel aspect of x:y (width:height)
  // is y pixels per unit across and x per unit down.
  lib.png_set_pHYs(png, info, frame.aspect_y, frame.aspect_x, PNG_RESOLUTION_UNKNOWN);
  if (*comment) add_comment(lib, png, info, comment);
  // Palette pictures of large plain areas: no filter and run-length matching
  // encode a 640 x 480 frame in about half the time of the defaults (over 15
  // times faster than 8-bit RGB did), and smaller than the fastest level.
  lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  lib.png_set_compression_strategy(png, Z_RLE);
  // Runs reach back one byte: a 4 KiB window and small tables do as well as
  // zlib's 32 KiB and 64K-entry defaults (files within 2%), and a capture
  // touches about 66 fewer fresh pages of memory for them.
  lib.png_set_compression_window_bits(png, 12);
  lib.png_set_compression_mem_level(png, 5);
  // Every index is known to be inside the palette (write_png looks): libpng
  // need not look again, pixel by pixel.
  lib.png_set_check_for_invalid_index(png, 0);
  lib.png_write_info(png, info);
  for (unsigned y = 0; y < frame.height; ++y) lib.png_write_row(png, png_row(frame, y, depth, packed));
  lib.png_write_end(png, nullptr);
  lib.png_destroy_write_struct(&png, &info);
  return true;
}

// The frame's palette as libpng takes it, once libpng is open and the frame
// is one a PNG can show: false with the reason otherwise.
bool png_palette(const platform::Frame& frame, std::vector<png_color>& colours, std::string& why) {
  if (!libpng().error.empty()) {
    why = libpng().error;
    return false;
  }
  if (frame.width == 0 || frame.height == 0) {
    why = "the display shows no lines";
    return false;
  }
  if (frame.palette.empty() || frame.palette.size() > 256) {
    why = "the display has no palette of at most 256 colours";
    return false;
  }
  const uint8_t highest = *std::max_element(frame.index.begin(), frame.index.end());
  if (highest >= frame.palette.size()) {
    why = "the display shows a colour outside its palette";
    return false;
  }
  colours.resize(frame.palette.size());
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
  return true;
}

// Encodes the frame into the open `file`, with `comment`; `name` for messages.
bool png_into(std::FILE* file, const platform::Frame& frame, const std::vector<png_color>& colours,
              const std::string& comment, const std::string& name, std::string& error) {
  // Up to 16 colours: two pixels a byte.
  const int depth = frame.palette.size() <= 16 ? 4 : 8;
  PngSink sink{file};
  std::vector<uint8_t> packed((std::size_t(frame.width) + 1) / 2);
  if (!encode_png(sink, frame, depth, colours.data(), int(colours.size()), packed.data(), comment.c_str())) {
    error = cannot_write(name, sink.write_errno != 0 ? std::strerror(sink.write_errno)
                                                     : std::string("PNG encoding failed: ") + sink.message);
    return false;
  }
  return true;
}

}  // namespace

bool write_png(const platform::Frame& frame, const std::string& path, std::string& error,
               const std::string& comment) {
  std::vector<png_color> colours;
  std::string why;
  if (!png_palette(frame, colours, why)) {
    error = cannot_write(path, why);
    return false;
  }
  return write_capture_file(
      path,
      [&](std::FILE* file, const std::string& name, std::string& e) {
        return png_into(file, frame, colours, comment, name, e);
      },
      error);
}


std::string screenshot_name(unsigned number) { return numbered_name(number, "png"); }

bool write_numbered_png(const platform::Frame& frame, const std::string& dir, unsigned& next,
                        std::string& path, std::string& error, const std::string& comment) {
  std::vector<png_color> colours;
  std::string why;
  if (!png_palette(frame, colours, why)) {
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    error = cannot_write(prefix + screenshot_name(next ? next : 1), why);
    return false;
  }
  return write_numbered_capture_file(
      dir, "png", next, path,
      [&](std::FILE* file, const std::string& name, std::string& e) {
        return png_into(file, frame, colours, comment, name, e);
      },
      error);
}

}  // namespace host
