// SPDX-License-Identifier: MIT
// The user's terminal sends its function and cursor keys as ANSI escape
// sequences; the console delivers such a key as 0 followed by its scan code.
// This turns one read of terminal input into console key bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class KeyDecoder {
 public:
  // Appends the console bytes of `input` to `out`. A sequence is recognised
  // only within one read (a key's sequence arrives whole); an ESC at the end of
  // a read is the Esc key itself. Unknown sequences are dropped, so they never
  // reach the program as text.
  void decode(std::string_view input, std::string& out) const;
};

}  // namespace host
