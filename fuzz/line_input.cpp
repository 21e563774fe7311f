// SPDX-License-Identifier: MIT
// Line input and the number conversion, as the explorers' dialogue uses them:
// typed or redirected bytes, lines into a small buffer, each converted. The
// buffer is never overrun, a redirected line never holds its line end, the
// console's cursor stays on the screen, and the conversion agrees with the C
// library wherever the C library read plain decimal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/machine.h"
#include "platform/dos/runtime.h"

namespace {

class Bytes : public platform::KeySource {
 public:
  Bytes(const uint8_t* data, std::size_t size, bool typed) : data_(data), size_(size), typed_(typed) {}
  platform::HostAnswer poll(std::vector<platform::Key>& out) override { return wait(out); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    // A few keys at a time, as they would arrive.
    if (at_ == size_) return platform::input_goes_on(false);
    for (int i = 0; i < 7 && at_ < size_; ++i) out.push_back({data_[at_++], typed_});
    return platform::input_goes_on(true);
  }

 private:
  const uint8_t* data_;
  std::size_t size_, at_ = 0;
  bool typed_;
};

// Only what the conversion takes as a number: white space, sign, digits, a
// point and an exponent. The C library also reads hexadecimal, infinities and
// NaNs, which the conversion does not.
bool plain_decimal(const char* from, const char* to) {
  for (const char* p = from; p < to; ++p)
    if (!std::strchr(" \t\n\r\f\v+-.0123456789eE", *p)) return false;
  return true;
}

void check_conversion(const char* text) {
  const double value = platform::rt_strtod(text);
  char* end = nullptr;
  const double expected = std::strtod(text, &end);
  if (plain_decimal(text, end)) {
    FUZZ_CHECK(std::memcmp(&value, &expected, sizeof value) == 0);
  } else {
    FUZZ_CHECK(!std::isnan(value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: typed or redirected; second: the buffer's size (0 to 63).
  const bool typed = data[0] & 1;
  const std::size_t buffer_size = data[1] % 64;
  Bytes keys(data + 2, size - 2, typed);
  platform::Machine m({}, &keys, nullptr);
  m.run([&] {
    std::vector<char> buf(buffer_size + 1, '\x55');  // one guard byte past the buffer
    for (int line = 0; line < 200; ++line) {
      const bool any = platform::rt_read_line(buf.data(), buffer_size);
      FUZZ_CHECK(buf[buffer_size] == '\x55');
      if (buffer_size > 0) {
        const std::size_t len = std::strlen(buf.data());
        FUZZ_CHECK(len < buffer_size && len <= platform::kLineMax);
        if (!typed) FUZZ_CHECK(!std::memchr(buf.data(), '\n', len) && !std::memchr(buf.data(), '\r', len));
        check_conversion(buf.data());
      }
      FUZZ_CHECK(m.console.row() >= 1 && m.console.row() <= platform::Console::kRows);
      FUZZ_CHECK(m.console.column() >= 1 && m.console.column() <= platform::Console::kColumns);
      if (!any) break;
    }
    return 0;
  });
  // The conversion on the raw bytes too, whatever a line would hold.
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_conversion(text.c_str());
  return 0;
}
