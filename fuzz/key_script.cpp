// SPDX-License-Identifier: MIT
// The --keys parser: any text is parsed or refused with a message (which may
// quote the offending byte as it stands: the caller makes it printable); what
// it parses, written back as \xHH and \p{N}, parses to the same script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::ScriptItem> items;
  std::string error;
  if (!platform::parse_key_script(text, items, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(items.size() <= size);  // every item comes from at least one byte
  static constexpr char kHex[] = "0123456789abcdef";
  std::string again;
  for (const auto& item : items) {
    if (item.pause > 0) {
      FUZZ_CHECK(item.byte == 0);
      again += "\\p{" + std::to_string(item.pause) + "}";
    } else {
      again += "\\x";
      again += kHex[item.byte >> 4];
      again += kHex[item.byte & 15];
    }
  }
  std::vector<platform::ScriptItem> reparsed;
  FUZZ_CHECK(platform::parse_key_script(again, reparsed, error));
  FUZZ_CHECK(reparsed.size() == items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(reparsed[i].byte == items[i].byte);
    FUZZ_CHECK(reparsed[i].pause == items[i].pause);
  }
  return 0;
}
