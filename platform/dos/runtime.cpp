// SPDX-License-Identifier: MIT
#include "platform/dos/runtime.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"

namespace platform {

void rt_printf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (n >= 0 && std::size_t(n) < sizeof small) {
    text.assign(small, std::size_t(n));
  } else if (n > 0) {
    text.resize(std::size_t(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(std::size_t(n));
  }
  va_end(again);
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  console_out(out);
}

namespace {
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kExtended = 0x00;  // a typed 0 comes before an extended key's scan code
constexpr uint8_t kEscape = 0x1B;

// Takes the echo of the last character of a typed line back off the screen:
// the cursor returns to `column`, where its echo began (a TAB may have moved
// it several columns), and a printable character is blanked. Column 0: the
// character came redirected and was never echoed.
void unecho(Machine& m, int column, bool blank) {
  if (column == 0) return;
  std::string back(std::size_t(std::max(m.console.column() - column, 0)), '\b');
  if (blank) back += ' ';
  console_out(back);
  // A blank on column 80 leaves the cursor there (no wrap): no step back then.
  if (blank && m.console.column() > column) console_out("\b");
}
}  // namespace

bool rt_read_line(char* buf, std::size_t size) {
  Machine& m = machine();
  m.before_key_wait();
  const std::size_t limit = size == 0 ? 0 : std::min(size - 1, kLineMax);
  std::size_t len = 0;
  // The console column where each character's echo began; 0 for none.
  std::array<uint8_t, kLineMax> echoed_at{};
  bool any = false;
  for (;;) {
    const Key k = m.keyboard.read();
    if (k.byte == kCtrlZ) break;  // end of input
    any = true;
    if (!k.typed) {
      // Redirected input: LF, CR or CR LF ends a line, nothing is echoed.
      if (k.byte == kLineFeed) break;
      if (k.byte == kEnter) {
        m.keyboard.drop_line_feed();
        break;
      }
      if (len < limit) {
        echoed_at[len] = 0;
        buf[len++] = char(k.byte);
      }
      continue;
    }
    if (k.byte == kEnter) {
      console_out("\r\n");
      break;
    }
    if (k.byte == kExtended) {
      m.keyboard.read();  // an extended key's scan code: the line takes neither byte
      continue;
    }
    if (k.byte == kBackspace || k.byte == kDelete) {
      if (len > 0) {
        --len;
        unecho(m, echoed_at[len], buf[len] != '\t');
      }
      continue;
    }
    if (k.byte == kEscape) {
      // The line so far is cancelled: a backslash marks it, and input begins
      // again, empty, on a new line.
      console_out("\\\r\n");
      len = 0;
      continue;
    }
    if (k.byte < 0x20 && k.byte != '\t') continue;  // other control keys do nothing
    if (len >= limit) {
      console_out(std::string_view("\a", 1));  // the line is full
      continue;
    }
    echoed_at[len] = uint8_t(m.console.column());
    buf[len++] = char(k.byte);
    console_out(std::string_view(reinterpret_cast<const char*>(&k.byte), 1));
  }
  if (size > 0) buf[len] = '\0';
  return any;
}

double rt_strtod(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  const char* start = p;
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  const char* digits = q;
  while (*q >= '0' && *q <= '9') ++q;
  bool mantissa = q > digits;
  if (*q == '.') {
    const char* frac = ++q;
    while (*q >= '0' && *q <= '9') ++q;
    mantissa = mantissa || q > frac;
  }
  if (!mantissa) return 0.0;
  const char* end = q;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    const char* edigits = e;
    while (*e >= '0' && *e <= '9') ++e;
    if (e > edigits) end = e;
  }
  // The prefix is plain decimal, so the C library's conversion rounds it correctly.
  const std::string number(start, end);
  return std::strtod(number.c_str(), nullptr);
}

uint8_t rt_getch() {
  const uint16_t info = dos_get_device_info(0);
  dos_set_device_info(0, info | kDeviceRaw);
  const uint8_t c = dos_read_key();
  dos_set_device_info(0, info);
  return c;
}

void rt_exit(int status) { dos_exit(uint8_t(status)); }

}  // namespace platform
