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

// One item of a key script: a key, or a pause of `pause` input-status calls.
struct ScriptItem {
  uint8_t byte = 0;
  uint32_t pause = 0;  // nonzero: a pause, not a key
};

// What the host answers when the machine gives it a turn or asks it for keys:
// go on, or end the run. The machine ends it (platform/machine.h); a host
// never unwinds through the program itself.
struct HostAnswer {
  enum Kind : uint8_t {
    kGoOn,        // keys, if any, were appended
    kInputEnded,  // input has ended for good: nothing was appended, nothing more will come
    kInterrupt,   // the user ended the run from the display (Ctrl-C in it, closing it)
    kRerun,       // the user had an explorer draw another region: `keys` type its answers
  } kind = kGoOn;
  std::vector<ScriptItem> keys;  // kRerun: the key script of the next run

  bool ends_run() const { return kind == kInterrupt || kind == kRerun; }
};

// The answer of a host whose input goes on while `more`, and then has ended.
inline HostAnswer input_goes_on(bool more) { return {more ? HostAnswer::kGoOn : HostAnswer::kInputEnded, {}}; }

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Appends the keys that are there now, without waiting. kInputEnded once
  // input has ended for good.
  virtual HostAnswer poll(std::vector<Key>& out) = 0;
  // Waits until at least one key is there or input ends (kInputEnded).
  // Waiting blocks (never spins) and may give the front end its turns.
  virtual HostAnswer wait(std::vector<Key>& out) = 0;
  // Sleeps about this long while the keyboard keeps a pace (at most 10 ms at
  // a time, the front end's turn between). A host whose thread must not block
  // (a page's) gives it back to its event loop instead.
  virtual HostAnswer pause(std::chrono::steady_clock::duration d) {
    std::this_thread::sleep_for(d);
    return {};
  }
};

// A machine is lent to its host for one run, never given. Every call of
// KeySource and Screen made during Machine::run (the calls below that hand it
// the machine, and poll, wait and pause between them) belongs to that run;
// the machine, and whatever the host reads of it (its console, its frame),
// may be used from any of them until run_ended, the last call of the run,
// made on every way out of Machine::run: a whole run, an exit, an interrupt,
// a rerun, an exception. After run_ended returns, the host keeps nothing that
// reaches the machine: the machine may be gone at once. What the host copied
// (a frame, a recording's samples) is its own.
//
// A machine may run more than once: tests run a program's calls on it piece
// by piece, each run seeing the state the last left. A run's early end is the
// program's end: the next run on that machine starts with every RunState
// fresh (platform/run_state.h). A program's own run, native or in the page, is
// one run on a machine made for it (host::run_loop), and a rerun another
// machine's.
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
  virtual HostAnswer turn(const Machine&) { return {}; }
  // The program's work: called once it has made `calls` more input-status
  // calls (the first time at its first), so at the same points of a drawing
  // whatever its pace. Answers how many calls on to be called again; 0 (a
  // screen that keeps nothing of the drawing) for never again in this run.
  virtual uint32_t work(const Machine&, uint32_t /*calls*/) { return 0; }
  // The capture moment: once per run, at the first key wait or screen clear
  // after the program has drawn, or at exit.
  virtual void capture(const Machine&) {}
  // The program has ended with this status (the capture has been taken). A
  // display that stays open on the final screen may still end it another
  // way: a rerun, or an interrupt.
  virtual HostAnswer finished(const Machine&, int /*status*/) { return {}; }
  // The run is over, however it ended (the machine's ended() says how; an
  // exception leaves it as a return), and the machine is still there: the
  // last moment to take anything of it. Never throws: it may be called while
  // an exception passes through Machine::run.
  virtual void run_ended(const Machine&) {}
};

}  // namespace platform
