// SPDX-License-Identifier: MIT
// The user's terminal sends its function and cursor keys as ANSI escape
// sequences; the console delivers such a key as 0 followed by its scan code.
// This turns terminal input, read by read, into console key bytes.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class KeyDecoder {
 public:
  // How long an incomplete sequence is held for the rest of it before it is
  // decided (the usual wait of terminal programs): a slow line or a pty may
  // deliver a key's sequence in two reads, but a user's next key after Esc
  // comes later than this.
  static constexpr std::chrono::milliseconds kHold{35};

  // Appends the console bytes of `input` to `out`. A sequence cut off at the
  // end of the input is held for the next input, which completes it (an ESC
  // and what follows it in two reads is one key). Unknown sequences are
  // dropped, so they never reach the program as text.
  void decode(std::string_view input, std::string& out);
  // True while an incomplete sequence is held.
  bool holding() const { return !held_.empty(); }
  // No more of the held sequence came in time: an ESC on its own is the Esc
  // key itself; a sequence begun and not finished is dropped.
  void settle(std::string& out);

 private:
  // What decides the held sequence, however long it ran: ESC, its second
  // byte, the first number and whether a ';' came (a few bytes at most).
  std::string held_;
};

}  // namespace host
