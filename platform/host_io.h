// SPDX-License-Identifier: MIT
// The two small interfaces through which the emulated machine meets the host:
// one supplies keys, the other is shown the console text and the frames.
#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

class Machine;

// One byte of keyboard input. `typed` keys come from a keyboard (the key script,
// a terminal, a window) and are echoed by line input; redirected bytes (a pipe
// or file on standard input) are not.
struct Key {
  uint8_t byte;
  bool typed;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Appends the keys that are there now, without waiting. Returns false once
  // input has ended for good (nothing was appended and nothing more will come).
  virtual bool poll(std::vector<Key>& out) = 0;
  // Waits until at least one key is there or input ends; false at end of input.
  // Waiting blocks (never spins) and may give the front end its turns.
  virtual bool wait(std::vector<Key>& out) = 0;
  // Sleeps about this long while the keyboard keeps a pace (at most 10 ms at
  // a time, the front end's turn between). A host whose thread must not block
  // (a page's) gives it back to its event loop instead.
  virtual void pause(std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); }
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Bytes the program sent to the console, in order, exactly as sent.
  virtual void console_output(std::string_view bytes) = 0;
  // The console has acted on those bytes: what changed on its screen is in
  // the machine's console.changes(), which are forgotten after this call.
  virtual void console_changed(const Machine&) {}
  // A turn for a live display at a platform call; the machine's state is
  // readable. Implementations present at most about 60 frames a second.
  virtual void turn(const Machine&) {}
  // The capture moment: once per run, at the first key wait or screen clear
  // after the program has drawn, or at exit.
  virtual void capture(const Machine&) {}
  // The program has ended with this status (the capture has been taken).
  virtual void finished(const Machine&, int /*status*/) {}
};

}  // namespace platform
