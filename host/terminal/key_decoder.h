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
  // and what follows it in two reads is one key). Every control sequence is
  // taken whole by its standard shape (ESC [, parameter bytes 30h-3Fh,
  // intermediate bytes 20h-2Fh, one final byte 40h-7Eh; ESC ] and ESC P
  // strings to their terminator), and those that are no key are dropped, so
  // no byte of a terminal's answer or report reaches the program as text.
  // The keys' table (host/keys/key_bytes.h) says what the rest types: a
  // control byte is Ctrl with a key (00h, Ctrl-@, is 00h 03h), and ESC before
  // any other key's bytes is Alt with that key, which types the key alone (a
  // terminal sends Alt so; an ESC before an ESC is the Esc key).
  void decode(std::string_view input, std::string& out);
  // True while an incomplete sequence is held.
  bool holding() const { return !held_.empty(); }
  // No more of the held sequence came in time: an ESC on its own is the Esc
  // key itself; ESC and a sequence's second byte alone ([, O, ], P, X, ^ or
  // _) is Alt with that key, which types it; a sequence begun and not
  // finished is dropped (so Alt-P with keys after it within the wait begins a
  // string, which keeps them back).
  void settle(std::string& out);

 private:
  // Each takes the sequence at in[i] (ESC and its second byte) and returns
  // where the input goes on, or 0 when the sequence is cut off by the end of
  // the input and is now held.
  std::size_t control_sequence(std::string_view in, std::size_t i, std::string& out);
  std::size_t single_shift(std::string_view in, std::size_t i, std::string& out);
  std::size_t control_string(std::string_view in, std::size_t i);

  // What decides the held sequence, however long it ran: ESC, its second
  // byte, the first number and whether a ';' came, or that it is no key, or
  // that a string has a body or its ESC came (a few bytes at most).
  std::string held_;
};

}  // namespace host
