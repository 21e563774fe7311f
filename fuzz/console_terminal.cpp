// SPDX-License-Identifier: MIT
// The console and the terminal translator fed the same bytes, in the same
// pieces: both must follow the cursor and line 25 alike, and the translator
// must never pass a byte on that the user's terminal could act on unasked.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "host/h19_ansi.h"
#include "platform/z100/console.h"

namespace {

struct Screens {
  platform::Video video;
  platform::Crtc crtc;
  platform::Console console{video, crtc};
};

// Bytes the translator may write: printable text, the few controls it uses
// on purpose, and its own sequences (ESC 7, ESC 8 and CSI with numbers), so
// no console byte can make up any other terminal command.
bool terminal_safe(std::string_view out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = uint8_t(out[i]);
    if ((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n' || b == '\b' || b == '\a') continue;
    if (b != 0x1B || ++i == out.size()) return false;
    if (out[i] == '7' || out[i] == '8') continue;
    if (out[i] != '[') return false;
    while (++i < out.size() && (std::isdigit(uint8_t(out[i])) || out[i] == ';' || out[i] == '?')) {
    }
    if (i == out.size() || !std::isalpha(uint8_t(out[i]))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the bytes arrive in (1 to 16),
  // so sequences are split at every place across calls.
  const std::size_t piece = std::size_t(data[0] % 16) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  static auto screens = std::make_unique<Screens>();
  screens->console.reset();
  host::H19Ansi ansi;
  std::string out;
  ansi.start(platform::Console::kRows, platform::Console::kColumns, out);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view part = bytes.substr(at, piece);
    for (const char c : part) screens->console.write(uint8_t(c));
    out.clear();
    ansi.translate(part, out);
    FUZZ_CHECK(ansi.row() == screens->console.row());
    FUZZ_CHECK(ansi.column() == screens->console.column());
    FUZZ_CHECK(ansi.line25() == screens->console.line25());
    FUZZ_CHECK(terminal_safe(out));
  }
  return 0;
}
