// SPDX-License-Identifier: MIT
#include "host/captures/record.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "host/captures/capture_file.h"
#include "host/modules/system_library.h"
#include "platform/machine.h"

namespace host {

namespace {

constexpr std::size_t kPixels = std::size_t(kRecordWidth) * kRecordHeight;
// A canvas pixel no sample has set yet; also the most colours kept.
constexpr uint8_t kUnset = 0xFF;
// The first samples' spacing, in input-status calls (a plotted pixel each in
// the programs): a quarter of a row of the Z-100's picture.
constexpr uint32_t kFirstPeriod = 160;
// The samples are spaced out (twice as far apart) once there would otherwise
// be more than this many for each frame of play.
constexpr uint64_t kSamplesPerFrame = 4;

// A sample's changes are coded row by row over its rectangle: a row as runs
// of one value (a colour, or kUnset where the pixel kept its colour), each a
// byte and its length, and rows that repeat the one above (a 240-line mode's
// rows come in pairs) counted with it rather than coded again: a count, then
// the row's runs. Numbers are LEB128, seven bits a byte, the low bits first.
// The changes cannot be folded into the frames of play as they come: a frame
// is a part of the time from the first sample to the last, known only at the
// end, so any two samples may yet fall in two frames.
void put_number(std::vector<uint8_t>& out, unsigned n) {
  for (; n >= 0x80; n >>= 7) out.push_back(uint8_t(n | 0x80));
  out.push_back(uint8_t(n));
}

unsigned take_number(const uint8_t*& p) {
  unsigned n = 0;
  for (unsigned shift = 0;; shift += 7) {
    const uint8_t b = *p++;
    n |= unsigned(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
}

// `height` rows of `width` values, each `stride` after the one before.
void code_changes(const uint8_t* rows, std::size_t stride, unsigned width, unsigned height, std::vector<uint8_t>& out) {
  for (unsigned y = 0; y < height;) {
    const uint8_t* row = rows + std::size_t(y) * stride;
    unsigned same = 1;
    while (y + same < height && std::memcmp(rows + std::size_t(y + same) * stride, row, width) == 0) ++same;
    put_number(out, same);
    for (unsigned x = 0; x < width;) {
      unsigned run = 1;
      while (x + run < width && row[x + run] == row[x]) ++run;
      out.push_back(row[x]);
      put_number(out, run);
      x += run;
    }
    y += same;
  }
}

// The colours coded by code_changes for rows of `width`, written over the
// rows of `rect` (each `stride` after the one before); the pixels they did
// not change are left as they are.
void apply_changes(const std::vector<uint8_t>& coded, unsigned width, uint8_t* rect, std::size_t stride) {
  const uint8_t* p = coded.data();
  const uint8_t* const end = p + coded.size();
  while (p < end) {
    unsigned same = take_number(p);
    const uint8_t* const runs = p;
    for (; same > 0; --same, rect += stride) {
      p = runs;
      for (unsigned x = 0; x < width;) {
        const uint8_t value = *p++;
        const unsigned run = take_number(p);
        if (value != kUnset) std::memset(rect + x, value, run);
        x += run;
      }
    }
  }
}

}  // namespace

// A frame of play: samples_[first..last] (their changes), shown for `delay`
// hundredths of a second.
struct Recorder::Frame {
  std::size_t first, last;
  unsigned delay;
};

Recorder::Recorder(unsigned seconds)
    : seconds_(std::clamp(seconds, 1u, kRecordSecondsMost)),
      frames_(seconds_ * kRecordFrameRate),
      period_(kFirstPeriod),
      canvas_(kPixels, kUnset) {}

uint32_t Recorder::work(const platform::Machine& m, uint32_t calls) {
  work_ += calls;
  if (!started_ && !m.picture_shown()) return period_;
  take(m);
  if (work_ - samples_.front().work > kSamplesPerFrame * frames_ * period_ && period_ < (1u << 30)) period_ *= 2;
  return period_;
}

void Recorder::take(const platform::Machine& m) {
  platform::render_frame(m, scratch_);
  take_scratch();
}

void Recorder::take(const platform::Frame& frame) {
  scratch_ = frame;
  take_scratch();
}

void Recorder::scale_maps(unsigned width, unsigned height) {
  if (width == mapped_width_ && height == mapped_height_) return;
  mapped_width_ = width;
  mapped_height_ = height;
  // Each pixel of the recording takes the frame's pixel under its centre.
  source_column_.resize(kRecordWidth);
  source_row_.resize(kRecordHeight);
  for (unsigned x = 0; x < kRecordWidth; ++x) source_column_[x] = uint32_t((2ull * x + 1) * width / (2 * kRecordWidth));
  for (unsigned y = 0; y < kRecordHeight; ++y) source_row_[y] = uint32_t((2ull * y + 1) * height / (2 * kRecordHeight));
}

void Recorder::map_palette(const platform::Frame& frame) {
  colour_of_.resize(frame.palette.size());
  for (std::size_t i = 0; i < frame.palette.size(); ++i) {
    const auto found = std::find(palette_.begin(), palette_.end(), frame.palette[i]);
    if (found != palette_.end()) {
      colour_of_[i] = uint8_t(found - palette_.begin());
    } else if (palette_.size() < kUnset) {
      colour_of_[i] = uint8_t(palette_.size());
      palette_.push_back(frame.palette[i]);
    } else {
      colour_of_[i] = 0;  // more colours than any display here shows
    }
  }
}

void Recorder::take_scratch() {
  const platform::Frame& frame = scratch_;
  started_ = true;
  const uint64_t at = work_;
  if (frame.width == 0 || frame.height == 0 || frame.palette.empty()) {
    samples_.push_back({at, {}, {}});
    return;
  }
  // The part of the frame that changed since the last sample: its rows, then
  // its columns; all of it after a change of display or colours.
  unsigned top = 0, bottom = frame.height, left = 0, right = frame.width;
  const bool same_display = have_last_ && frame.width == last_.width && frame.height == last_.height &&
                            frame.palette == last_.palette;
  if (!same_display) {
    map_palette(frame);
    scale_maps(frame.width, frame.height);
  } else {
    const std::size_t w = frame.width;
    top = frame.height, bottom = 0, left = frame.width, right = 0;
    for (unsigned y = 0; y < frame.height; ++y) {
      const uint8_t* now = &frame.index[y * w];
      const uint8_t* was = &last_.index[y * w];
      if (std::memcmp(now, was, w) == 0) continue;
      top = std::min(top, y);
      bottom = y + 1;
      unsigned x = 0;
      while (now[x] == was[x]) ++x;
      unsigned x_end = frame.width;
      while (now[x_end - 1] == was[x_end - 1]) --x_end;
      left = std::min(left, x);
      right = std::max(right, x_end);
    }
  }
  Sample sample{at, {}, {}};
  if (top < bottom) {
    // The recording's rows and columns that show that part.
    const auto first_at = [](const std::vector<uint32_t>& source, uint32_t from) {
      return unsigned(std::lower_bound(source.begin(), source.end(), from) - source.begin());
    };
    const unsigned y0 = first_at(source_row_, top), y1 = first_at(source_row_, bottom);
    const unsigned x0 = first_at(source_column_, left), x1 = first_at(source_column_, right);
    // Their pixels that change, with the colour each takes (kUnset for one
    // that keeps its own), and the rectangle around them.
    const unsigned width = x1 - x0;
    changed_.assign(std::size_t(width) * (y1 - y0), kUnset);
    unsigned cx0 = x1, cx1 = x0, cy0 = y1, cy1 = y0;
    for (unsigned y = y0; y < y1; ++y) {
      const uint8_t* row = &frame.index[std::size_t(source_row_[y]) * frame.width];
      uint8_t* out = &canvas_[std::size_t(y) * kRecordWidth];
      uint8_t* mark = &changed_[std::size_t(y - y0) * width];
      for (unsigned x = x0; x < x1; ++x) {
        const uint8_t colour = colour_of_[row[source_column_[x]]];
        if (out[x] == colour) continue;
        out[x] = colour;
        mark[x - x0] = colour;
        cx0 = std::min(cx0, x), cx1 = std::max(cx1, x + 1), cy0 = std::min(cy0, y), cy1 = y + 1;
      }
    }
    if (cx0 < cx1) {
      sample.box = {uint16_t(cx0), uint16_t(cy0), uint16_t(cx1), uint16_t(cy1)};
      coded_.clear();
      code_changes(&changed_[std::size_t(cy0 - y0) * width + (cx0 - x0)], width, cx1 - cx0, cy1 - cy0, coded_);
      sample.changes.assign(coded_.begin(), coded_.end());  // no more room than it needs
    }
  }
  samples_.push_back(std::move(sample));
  // The frame sampled becomes the last one; the one before is the next
  // sample's room.
  std::swap(last_, scratch_);
  have_last_ = true;
}

// The frames of play: the time from the first sample to the last cut into
// frames_ equal parts of the work, each frame showing the samples taken in
// its part, a part without one adding its time to the frame before; the
// first sample is a frame of its own and the last frame is held.
std::vector<Recorder::Frame> Recorder::plan() const {
  std::vector<Frame> frames;
  if (samples_.empty()) return frames;
  const uint64_t origin = samples_.front().work;
  const uint64_t span = samples_.back().work - origin;
  const auto time_of = [&](uint64_t part) { return unsigned((part * seconds_ * 100 + frames_ / 2) / frames_); };
  frames.push_back({0, 0, 0});
  uint64_t part_shown = 0;  // the part the last frame began in
  for (std::size_t s = 1; s < samples_.size(); ++s) {
    const uint64_t done = samples_[s].work - origin;
    uint64_t part = span ? (done * frames_ + span - 1) / span : frames_;
    part = std::clamp<uint64_t>(part, 1, frames_);
    if (part == part_shown) {
      frames.back().last = s;
      continue;
    }
    frames.back().delay = time_of(part) - time_of(part_shown);
    frames.push_back({s, s, 0});
    part_shown = part;
  }
  frames.back().delay = kRecordHold;
  return frames;
}

unsigned Recorder::planned_frames() const { return unsigned(plan().size()); }

std::size_t Recorder::sample_bytes() const {
  std::size_t bytes = samples_.capacity() * sizeof(Sample);
  for (const Sample& s : samples_) bytes += s.changes.capacity();
  return bytes;
}

namespace {

// giflib, opened when the first recording starts (host/modules/system_library.h).
#define Z100_GIF_FUNCTIONS(F)                                                                            \
  F(EGifOpen) F(EGifSetGifVersion) F(GifMakeMapObject) F(GifFreeMapObject) F(EGifPutScreenDesc)          \
  F(EGifPutExtensionLeader) F(EGifPutExtensionBlock) F(EGifPutExtensionTrailer) F(EGifPutComment)        \
  F(EGifGCBToExtension) F(EGifPutExtension) F(EGifPutImageDesc) F(EGifPutLine) F(EGifCloseFile)          \
  F(GifErrorString)

struct Giflib {
#define Z100_GIF_POINTER(name) decltype(&::name) name = nullptr;
  Z100_GIF_FUNCTIONS(Z100_GIF_POINTER)
#undef Z100_GIF_POINTER
  std::string error;  // why it could not be opened, if it could not
};

const Giflib& giflib() {
  static const Giflib lib = [] {
    Giflib l;
    SystemLibrary library("giflib", Z100_GIF_SONAME);
#define Z100_GIF_LOOK_UP(name) library.look_up(l.name, #name);
    Z100_GIF_FUNCTIONS(Z100_GIF_LOOK_UP)
#undef Z100_GIF_LOOK_UP
    l.error = library.error();
    return l;
  }();
  return lib;
}

std::string reason_of(const Giflib& lib, int error) {
  const char* reason = lib.GifErrorString(error);
  return reason ? reason : "error " + std::to_string(error);
}

struct GifSink {
  std::vector<uint8_t>* out;
};

int gif_write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* sink = static_cast<GifSink*>(gif->UserData);
  sink->out->insert(sink->out->end(), data, data + length);
  return length;
}

}  // namespace

bool load_gif_library(std::string& why) {
  const Giflib& lib = giflib();
  if (lib.error.empty()) return true;
  why = lib.error;
  return false;
}

bool Recorder::encode(std::vector<uint8_t>& out, const std::string& comment, std::string& why) const {
  out.clear();
  out.reserve(last_gif_.size());
  if (samples_.empty()) {
    why = "nothing was drawn to record";
    return false;
  }
  const Giflib& lib = giflib();
  if (!lib.error.empty()) {
    why = lib.error;
    return false;
  }
  const std::vector<Frame> frames = plan();
  // The global palette: the colours shown, then one more for transparency,
  // the table a power of two.
  const int transparent = int(palette_.size());
  int table = 2;
  while (table < transparent + 1) table *= 2;
  std::vector<GifColorType> colours(std::size_t(table), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette_.size(); ++i) colours[i] = {palette_[i][0], palette_[i][1], palette_[i][2]};

  GifSink sink{&out};
  int error = 0;
  GifFileType* gif = lib.EGifOpen(&sink, gif_write_bytes, &error);
  if (!gif) {
    why = std::string("GIF encoding failed: ") + reason_of(lib, error);
    return false;
  }
  const auto failed = [&](GifFileType* g) {
    const std::string reason = reason_of(lib, g->Error);
    int ignored = 0;
    lib.EGifCloseFile(g, &ignored);
    why = "GIF encoding failed: " + reason;
    out.clear();
    return false;
  };
  lib.EGifSetGifVersion(gif, true);
  ColorMapObject* map = lib.GifMakeMapObject(table, colours.data());
  if (!map) return failed(gif);
  const int screen = lib.EGifPutScreenDesc(gif, int(kRecordWidth), int(kRecordHeight), 8, 0, map);
  lib.GifFreeMapObject(map);
  if (screen == GIF_ERROR) return failed(gif);
  // Played over and over.
  static constexpr GifByteType kLoop[] = {1, 0, 0};
  if (lib.EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      lib.EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
      lib.EGifPutExtensionBlock(gif, int(sizeof kLoop), kLoop) == GIF_ERROR || lib.EGifPutExtensionTrailer(gif) == GIF_ERROR)
    return failed(gif);
  if (!comment.empty() && lib.EGifPutComment(gif, comment.c_str()) == GIF_ERROR) return failed(gif);

  // What the frames put so far show, to leave transparent what a frame's
  // changes put back as it was.
  std::vector<uint8_t> shown(kPixels, kUnset);
  std::vector<GifPixelType> rect;
  // A frame's image depends on its samples alone (what the frames before it
  // show is the picture after the sample before its first), so one that the
  // last encoding has, for the same colours, is copied from it. Only a few
  // are: the frames are parts of the whole span, and move as it grows.
  std::vector<EncodedFrame> encoded;
  encoded.reserve(frames.size());
  const bool same_colours = last_transparent_ == transparent;
  std::size_t before = 0;  // the last encoding's frames, in the same order
  for (const Frame& f : frames) {
    // The rectangle around the pixels its samples changed, and in it the
    // colour each took last.
    unsigned x0 = kRecordWidth, x1 = 0, y0 = kRecordHeight, y1 = 0;
    for (std::size_t s = f.first; s <= f.last; ++s) {
      const Box& b = samples_[s].box;
      if (b.x0 >= b.x1) continue;
      x0 = std::min<unsigned>(x0, b.x0), x1 = std::max<unsigned>(x1, b.x1);
      y0 = std::min<unsigned>(y0, b.y0), y1 = std::max<unsigned>(y1, b.y1);
    }
    if (x0 >= x1) x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // nothing changed: one transparent pixel
    const unsigned w = x1 - x0, h = y1 - y0;
    rect.assign(std::size_t(w) * h, GifPixelType(transparent));
    for (std::size_t s = f.first; s <= f.last; ++s) {
      const Box& b = samples_[s].box;
      if (b.x0 < b.x1)
        apply_changes(samples_[s].changes, unsigned(b.x1 - b.x0), &rect[std::size_t(b.y0 - y0) * w + (b.x0 - x0)], w);
    }
    for (unsigned y = 0; y < h; ++y) {
      uint8_t* was = &shown[std::size_t(y + y0) * kRecordWidth + x0];
      GifPixelType* now = &rect[std::size_t(y) * w];
      for (unsigned x = 0; x < w; ++x) {
        if (now[x] == transparent) continue;
        if (now[x] == was[x]) {
          now[x] = GifPixelType(transparent);
        } else {
          was[x] = now[x];
        }
      }
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = int(f.delay);
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = lib.EGifGCBToExtension(&control, extension);
    if (lib.EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR) return failed(gif);
    while (before < last_frames_.size() && last_frames_[before].first < f.first) ++before;
    const std::size_t start = out.size();
    if (same_colours && before < last_frames_.size() && last_frames_[before].first == f.first &&
        last_frames_[before].last == f.last) {
      const auto image = last_gif_.begin() + std::ptrdiff_t(last_frames_[before].start);
      out.insert(out.end(), image, image + std::ptrdiff_t(last_frames_[before].size));
    } else {
      if (lib.EGifPutImageDesc(gif, int(x0), int(y0), int(w), int(h), false, nullptr) == GIF_ERROR) return failed(gif);
      for (unsigned y = 0; y < h; ++y)
        if (lib.EGifPutLine(gif, &rect[std::size_t(y) * w], int(w)) == GIF_ERROR) return failed(gif);
    }
    encoded.push_back({f.first, f.last, start, out.size() - start});
  }
  if (lib.EGifCloseFile(gif, &error) == GIF_ERROR) {
    why = "GIF encoding failed: " + reason_of(lib, error);
    out.clear();
    return false;
  }
  last_gif_ = out;
  last_frames_ = std::move(encoded);
  last_transparent_ = transparent;
  return true;
}

namespace {
bool encoded(const Recorder& recorder, const std::string& comment, std::vector<uint8_t>& bytes,
             const std::string& name, std::string& error) {
  std::string why;
  if (recorder.encode(bytes, comment, why)) return true;
  error = "cannot write " + name + ": " + why;
  return false;
}
}  // namespace

bool write_gif(const Recorder& recorder, const std::string& path, const std::string& comment, std::string& error) {
  std::vector<uint8_t> bytes;
  return encoded(recorder, comment, bytes, path, error) && write_capture(bytes, path, error);
}

bool write_numbered_gif(const Recorder& recorder, const std::string& dir, unsigned& next, std::string& path,
                        std::string& error, const std::string& comment) {
  std::vector<uint8_t> bytes;
  return encoded(recorder, comment, bytes, "a recording", error) &&
         write_numbered_capture(bytes, dir, "gif", next, path, error);
}

}  // namespace host
