// SPDX-License-Identifier: MIT
// Keys from a terminal on standard input: read as they are typed and decoded
// (KeyDecoder), whichever front end shows the run. The terminal front end
// takes the terminal whole; with the display elsewhere (standard output a
// file or a pipe), RawKeyboard takes only its keyboard.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "platform/host_io.h"

namespace host {

// Reads the terminal's bytes from standard input as typed keys.
class TerminalKeys {
 public:
  // Reads what is there within timeout_ms (-1: until something comes). The
  // start of a key's sequence is held for the rest at most KeyDecoder::kHold,
  // then decided. False once the terminal has hung up or input has ended.
  bool read(std::vector<platform::Key>& out, int timeout_ms);

 private:
  void settle(std::vector<platform::Key>& out);

  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point held_since_{};  // when the decoder began to hold
  std::string keys_;
  bool ended_ = false;
};

// Standard input's terminal in raw mode (keys one at a time, unechoed, every
// byte as typed; Ctrl-C still interrupts) while output goes elsewhere, given
// back as found on every way out: give_back(), exit(), a signal that ends the
// process, and while the process is stopped (taken again on continue). Held
// through the terminal's one owner (terminal_owner.h), so one at a time.
class RawKeyboard {
 public:
  RawKeyboard() = default;
  RawKeyboard(const RawKeyboard&) = delete;
  RawKeyboard& operator=(const RawKeyboard&) = delete;
  ~RawKeyboard() { give_back(); }

  // False (and nothing changed) when standard input is not a terminal or its
  // terminal is held already.
  bool take();
  void give_back();
  bool taken() const { return taken_; }

 private:
  bool taken_ = false;
};

}  // namespace host
