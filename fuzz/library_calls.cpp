// SPDX-License-Identifier: MIT
// Any sequence of graphics library calls with any arguments, on a fresh
// machine: nothing reaches outside its memory (the sanitizers watch), and the
// frame the monitor then shows is well formed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "fuzz/check.h"
#include "gfxlib/gd.h"
#include "platform/run_state.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace {

// Reads the input as a stream of words; zeros once it is used up.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t word() { return int16_t(uint16_t(byte()) | uint16_t(byte()) << 8); }

 private:
  const uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// The status location lives as long as the library may write to it.
uint16_t status_word;

// Initialising, closing and clearing each fill all of video memory, which
// costs a hundred times a line: a few of them an input keep the fuzzer fast.
constexpr int kHeavyCalls = 2;

void call(Reader& in, int& heavy) {
  uint16_t a = 0, b = 0;
  uint16_t block[16];
  // The status location: the caller's word, or none.
  uint16_t* status = (in.byte() & 7) == 0 ? nullptr : &status_word;
  int op = in.byte() % 24;
  if (op <= 5 || op == 14) {
    if (heavy == kHeavyCalls) op = 6;  // a plot instead
    else ++heavy;
  }
  switch (op) {
    case 0: {
      const int16_t device = in.word(), variant = in.word(), interlace = in.word();
      gd_init_default(device, variant, interlace, status);
      break;
    }
    case 1: {
      const int16_t display = in.word(), variant = in.word();
      gd_init_display(display, variant, status);
      break;
    }
    case 2: {
      const int16_t device = int16_t(int8_t(in.byte())), submode = in.word();
      for (auto& w : block) w = uint16_t(in.word());
      // The BIOS device takes its size from words 2 and 3, and its clear is a
      // service call a pixel: a screen of up to 1024 x 1024 keeps an input's
      // clears within a million calls.
      if (device == GD_DEV_BIOS) {
        block[2] &= 0x3FF;
        block[3] &= 0x3FF;
      }
      gd_init(device, submode, block, status);
      break;
    }
    case 3: gd_close_default(); break;
    case 4: gd_close_display(); break;
    case 5: {
      const int16_t device = int16_t(int8_t(in.byte()));
      for (auto& w : block) w = uint16_t(in.word());
      gd_close(device, block);
      break;
    }
    case 6:
    case 7: {
      const int16_t x = in.word(), y = in.word();
      gd_plot(x, y);
      break;
    }
    case 8: gd_set_color(in.word()); break;
    case 9: gd_set_background(in.word()); break;
    case 10: gd_read_key(&a); break;
    case 11: gd_key_ready(&a); break;
    case 12: gd_get_max(&a, &b); break;
    case 13: {
      const int16_t x = in.word(), y = in.word();
      gd_move(x, y);
      break;
    }
    case 14: gd_clear(); break;
    case 15: {
      const int16_t mode = in.word(), opaque = in.word();
      gd_set_write_mode(mode, opaque);
      break;
    }
    case 16: gd_set_line_style(in.word(), &a); break;
    case 17: gd_get_style_solid(&a); break;
    case 18:
      for (auto& w : block) w = uint16_t(in.word());
      gd_set_fill_pattern(block);
      break;
    case 19: gd_get_pattern_solid(&a); break;
    case 20:
    case 21:
    case 22: {
      const int16_t x = in.word(), y = in.word();
      gd_line_to(x, y);
      break;
    }
    case 23: {
      const int16_t r = in.word(), angle = in.word();
      gd_polar(r, angle, &a, &b);
      break;
    }
  }
}

// Every pixel's colour is in the palette.
bool indices_in_palette(const platform::Frame& frame) {
  const std::size_t colours = frame.palette.size();
  uint8_t highest = 0;
  for (const uint8_t i : frame.index) highest = i > highest ? i : highest;
  return frame.index.empty() || highest < colours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::make_run_state_fresh();
  // No logs of port writes and BIOS calls, as in a program's run: a clear of
  // the BIOS device alone would log a call a pixel.
  platform::MachineConfig config;
  config.keep_logs = false;
  platform::Machine m(std::move(config), nullptr, nullptr);
  m.run([&] {
    Reader in(data, size);
    int heavy = 0;
    for (int n = 0; n < 64 && in.more(); ++n) call(in, heavy);
    return 0;
  });
  // The frame from whatever the calls left in the controller and the planes;
  // for one input in eight, as rendering costs more than the calls.
  if (size > 0 && data[size - 1] % 8 == 0) {
    platform::Frame frame;
    platform::render_frame(m, frame);
    FUZZ_CHECK(frame.index.size() == std::size_t(frame.width) * frame.height);
    FUZZ_CHECK(!frame.palette.empty() && frame.palette.size() <= 256);
    FUZZ_CHECK(indices_in_palette(frame));
  }
  return 0;
}
