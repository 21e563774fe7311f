// SPDX-License-Identifier: MIT
#include "host/capture.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine.h"

namespace host {

namespace {

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

// While a capture is written, a file-size limit makes the write fail with
// EFBIG, reported like any other failed write, instead of ending the process.
class NoSizeSignal {
 public:
  NoSizeSignal() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~NoSizeSignal() { ::sigaction(SIGXFSZ, &saved_, nullptr); }
  NoSizeSignal(const NoSizeSignal&) = delete;
  NoSizeSignal& operator=(const NoSizeSignal&) = delete;

 private:
  struct sigaction saved_{};
};

// A capture on its way to the disk. A regular file (or a name not yet taken)
// is written to a temporary file in the same folder and renamed over the
// target only once complete, so a full disk or a file-size limit leaves the
// old file as it was and no partial one. A device, pipe or socket named as the
// target is written as it stands: there is nothing to replace.
class CaptureFile {
 public:
  explicit CaptureFile(const std::string& path) : path_(path) {}
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  ~CaptureFile() { discard(); }

  bool open(std::string& error) {
    struct stat st{};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return open_in_place(error);
    // Through a symbolic link the file it names is replaced, and the link kept.
    target_ = path_;
    if (exists) {
      char resolved[PATH_MAX];
      if (::realpath(path_.c_str(), resolved)) target_ = resolved;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      // A folder that takes no new files may still hold a file that may be
      // overwritten: that one is written in place, as before.
      if (errno == EACCES && exists && ::access(path_.c_str(), W_OK) == 0) return open_in_place(error);
      error = cannot_write(path_, std::strerror(errno));
      return false;
    }
    temp_ = temp;
    // The permissions a new file gets, or those of the file it replaces.
    mode_t mode;
    if (exists) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      error = cannot_write(path_, std::strerror(errno));
      ::close(fd);
      return false;
    }
    return true;
  }

  std::FILE* get() const { return file_; }

  // Flushes and closes the file and puts it in place. False with a message.
  bool commit(std::string& error) {
    std::FILE* f = file_;
    file_ = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    int reason = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      reason = errno;
    }
    if (!ok) {
      error = cannot_write(path_, std::strerror(reason != 0 ? reason : EIO));
      return false;
    }
    if (!temp_.empty()) {
      if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = cannot_write(path_, std::strerror(errno));
        return false;
      }
      temp_.clear();
    }
    return true;
  }

 private:
  bool open_in_place(std::string& error) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) error = cannot_write(path_, std::strerror(errno));
    return file_ != nullptr;
  }

  void discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

  NoSizeSignal no_size_signal_;
  const std::string path_;
  std::string target_;  // the file the temporary one replaces
  std::string temp_;    // empty when writing in place or once renamed
  std::FILE* file_ = nullptr;
};

// What libpng reports goes here instead of to standard error: the system's
// reason when a write failed, else libpng's own message.
struct PngSink {
  std::FILE* file;
  int write_errno = 0;
  char message[128] = {};
};

void png_failed(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}  // nothing a user could act on

void png_write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->write_errno = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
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
void add_comment(png_structp png, png_infop info, const char* comment) {
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Comment");
  text.text = const_cast<char*>(comment);
  png_set_text(png, info, &text, 1);
}

// Encodes the frame (palette indices, `depth` bits each) to sink->file, a row
// at a time through `packed`, room for one row: no copy of the whole picture
// is made. Plain data only from here on: libpng leaves by longjmp on failure.
bool encode_png(PngSink& sink, const platform::Frame& frame, int depth, const png_color* colours,
                int colour_count, uint8_t* packed, const char* comment) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, png_write_bytes, png_flush_bytes);
  png_set_IHDR(png, info, frame.width, frame.height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, colour_count);
  // pHYs gives pixels per unit on each axis: a pixel aspect of x:y (width:height)
  // is y pixels per unit across and x per unit down.
  png_set_pHYs(png, info, frame.aspect_y, frame.aspect_x, PNG_RESOLUTION_UNKNOWN);
  if (*comment) add_comment(png, info, comment);
  // Palette pictures of large plain areas: no filter and run-length matching
  // encode a 640 x 480 frame in about half the time of the defaults (over 15
  // times faster than 8-bit RGB did), and smaller than the fastest level.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Z_RLE);
  // Runs reach back one byte: a 4 KiB window and small tables do as well as
  // zlib's 32 KiB and 64K-entry defaults (files within 2%), and a capture
  // touches about 66 fewer fresh pages of memory for them.
  png_set_compression_window_bits(png, 12);
  png_set_compression_mem_level(png, 5);
  // Every index is known to be inside the palette (write_png looks): libpng
  // need not look again, pixel by pixel.
  png_set_check_for_invalid_index(png, 0);
  png_write_info(png, info);
  for (unsigned y = 0; y < frame.height; ++y) png_write_row(png, png_row(frame, y, depth, packed));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const platform::Frame& frame, const std::string& path, std::string& error,
               const std::string& comment) {
  if (frame.width == 0 || frame.height == 0) {
    error = cannot_write(path, "the display shows no lines");
    return false;
  }
  if (frame.palette.empty() || frame.palette.size() > 256) {
    error = cannot_write(path, "the display has no palette of at most 256 colours");
    return false;
  }
  // Up to 16 colours: two pixels a byte.
  const int depth = frame.palette.size() <= 16 ? 4 : 8;
  const uint8_t highest = *std::max_element(frame.index.begin(), frame.index.end());
  if (highest >= frame.palette.size()) {
    error = cannot_write(path, "the display shows a colour outside its palette");
    return false;
  }
  std::vector<png_color> colours(frame.palette.size());
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};

  CaptureFile file(path);
  if (!file.open(error)) return false;
  PngSink sink{file.get()};
  std::vector<uint8_t> packed((std::size_t(frame.width) + 1) / 2);
  if (!encode_png(sink, frame, depth, colours.data(), int(colours.size()), packed.data(), comment.c_str())) {
    error = cannot_write(path, sink.write_errno != 0 ? std::strerror(sink.write_errno)
                                                     : std::string("PNG encoding failed: ") + sink.message);
    return false;
  }
  return file.commit(error);
}

bool write_dump(const platform::Video& video, const std::string& path, std::string& error) {
  CaptureFile file(path);
  if (!file.open(error)) return false;
  for (const platform::Plane p : {platform::kBlue, platform::kRed, platform::kGreen}) {
    const auto& plane = video.plane(p);
    if (std::fwrite(plane.data(), 1, plane.size(), file.get()) != plane.size()) {
      error = cannot_write(path, std::strerror(errno));
      return false;
    }
  }
  return file.commit(error);
}

bool write_dump(const platform::Machine& m, const std::string& path, std::string& error) {
  const std::vector<uint8_t> memory = platform::shown_memory(m);
  CaptureFile file(path);
  if (!file.open(error)) return false;
  if (std::fwrite(memory.data(), 1, memory.size(), file.get()) != memory.size()) {
    error = cannot_write(path, std::strerror(errno));
    return false;
  }
  return file.commit(error);
}

}  // namespace host
