// SPDX-License-Identifier: MIT
// The terminal's key decoder: whatever the bytes and however they are split
// across reads, it decodes them as it decodes them in one read, and every
// extended key it gives is 0 and a scan code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "host/key_decoder.h"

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

}  // namespace

// The first byte gives how many cuts (up to 7), the next that many bytes where
// (as fractions of the rest); the rest is the terminal's input.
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
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < text.size(); ++i) every.push_back(i);
  FUZZ_CHECK(decode_in_pieces(text, every) == whole);
  return 0;
}
