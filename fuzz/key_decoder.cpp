// SPDX-License-Identifier: MIT
// The terminal's key decoder: whatever the bytes and however they are split
// across reads, it decodes them as it decodes them in one read, and every
// extended key it gives is 0 and a scan code. A sequence that is no key (a
// control sequence with a private marker or an intermediate byte, a control
// string), put between any two pieces of input, gives no byte of its own and
// leaves what follows it as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "host/terminal/key_decoder.h"

namespace {

std::string decode_in_pieces(std::string_view text, const std::vector<std::size_t>& cuts) {
  host::KeyDecoder decoder;
  std::string out;
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    decoder.decode(text.substr(at, cut - at), out);
    at = cut;
  }
  decoder.decode(text.substr(at), out);
  decoder.settle(out);
  FUZZ_CHECK(!decoder.holding());
  return out;
}

std::vector<std::size_t> every_byte(std::size_t size) {
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < size; ++i) every.push_back(i);
  return every;
}

// A sequence of the standard's shape that is no key, of the kind `kind`
// (0 to 7), made from the bytes of `from`, each put into the range its place
// allows.
std::string foreign_sequence(unsigned kind, std::string_view from) {
  const auto byte = [&](std::size_t i) { return i < from.size() ? uint8_t(from[i]) : uint8_t(i * 37); };
  std::string s = "\x1b";
  if (kind < 2) {
    s += '[';
    // A private marker first, or an intermediate byte at least.
    if (kind == 0) s += char('<' + byte(0) % 4);
    const std::size_t params = byte(1) % 6, intermediates = kind == 1 ? 1 + byte(2) % 2 : byte(2) % 2;
    for (std::size_t i = 0; i < params; ++i) s += char(0x30 + byte(3 + i) % 16);
    for (std::size_t i = 0; i < intermediates; ++i) s += char(0x20 + byte(9 + i) % 16);
    s += char(0x40 + byte(11) % 63);
    return s;
  }
  static constexpr char kIntroducers[] = {']', ']', 'P', 'X', '^', '_'};
  const char introducer = kIntroducers[kind - 2];
  s += introducer;
  const std::size_t body = byte(0) % 16;
  for (std::size_t i = 0; i < body; ++i) {
    char b = char(byte(1 + i));
    // Nothing that ends or cancels the string inside it.
    if (b == 0x1B || b == 0x18 || b == 0x1A || (b == '\a' && introducer == ']')) b = 'x';
    s += b;
  }
  s += kind == 2 ? "\a" : "\x1b\\";
  return s;
}

}  // namespace

// The first byte gives how many cuts (up to 7) and, in its high bits, where a
// foreign sequence goes (as a fraction of the rest); the next that many bytes
// where the cuts are (as fractions of the rest); the rest is the terminal's
// input, whose last bytes also make the foreign sequence and choose its kind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(data[0] & 7u, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k < count; ++k) cuts.push_back(text.size() * data[1 + k] / 256);
  std::sort(cuts.begin(), cuts.end());

  const std::string whole = decode_in_pieces(text, {});
  FUZZ_CHECK(whole.size() <= 2 * text.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] != '\0') continue;
    FUZZ_CHECK(i + 1 < whole.size() && whole[i + 1] != '\0');  // 0, then a scan code
    ++i;
  }
  FUZZ_CHECK(decode_in_pieces(text, cuts) == whole);
  // Byte by byte, as a slow line delivers it.
  FUZZ_CHECK(decode_in_pieces(text, every_byte(text.size())) == whole);

  // A foreign sequence between the input's first part and its rest, wherever
  // the first part leaves nothing held: none of its bytes comes out, and the
  // rest decodes as it did without it, in one read or byte by byte.
  const std::size_t split = text.size() * (data[0] >> 3) / 32;
  const std::string_view first = text.substr(0, split), rest = text.substr(split);
  host::KeyDecoder decoder;
  std::string ignored;
  decoder.decode(first, ignored);
  if (decoder.holding()) return 0;
  const std::string_view from = text.substr(text.size() - std::min<std::size_t>(text.size(), 12));
  const std::string foreign = foreign_sequence(from.empty() ? 0 : uint8_t(from.back()) % 8, from);
  const std::string with = std::string(first) + foreign + std::string(rest);
  const std::string without = decode_in_pieces(std::string(first) + std::string(rest), {});
  FUZZ_CHECK(decode_in_pieces(with, {}) == without);
  FUZZ_CHECK(decode_in_pieces(with, every_byte(with.size())) == without);
  FUZZ_CHECK(decode_in_pieces(foreign, {}).empty());
  return 0;
}
