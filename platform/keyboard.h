// SPDX-License-Identifier: MIT
// The one keyboard queue: the key script first, then the host's input.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_io.h"

namespace platform {

inline constexpr uint8_t kCtrlZ = 0x1A;  // what a read gives at end of input

// Parses the text of --keys: \r \n (Enter, 0Dh), \t, \e, \\, \xHH and \p{N}.
// Returns false with a message for a malformed escape.
bool parse_key_script(std::string_view text, std::vector<ScriptItem>& out, std::string& error);

class Keyboard {
 public:
  Keyboard() = default;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  void reset(std::vector<ScriptItem> script, KeySource* host);

  // Input status: is a key waiting? Consumes nothing (but a pause's count).
  // Costs a nanosecond: while nothing is queued the answer is "no key" for
  // kPollsBetweenLooks calls, then the clock is read, and the host is asked
  // again once kLookPeriod has passed since it was last asked; after a key was
  // taken the host is asked at once.
  bool ready() {
    if (--countdown_ != 0) [[likely]] return false;
    return ready_slow();
  }
  // The programs poll every few nanoseconds to some microseconds; this many
  // polls take well under a tenth of the look period even at the slowest of
  // them, so a typed key is seen within about a millisecond, while the clock
  // (a costly call in a page) is read once in this many polls.
  static constexpr uint32_t kPollsBetweenLooks = 256;
  static constexpr std::chrono::microseconds kLookPeriod{900};
  // At most this many answers of ready() a second (0: no limit), sleeping in
  // between; the front end has its turn at least every 10 ms of the sleep.
  void set_pace(uint32_t per_second);
  // Waits for a key; at end of input returns Ctrl-Z at once. A pause ends at
  // once when waited through.
  Key read();
  // A redirected line just ended at a CR: an LF that comes next belongs to it
  // (CR LF) and is dropped, whenever it arrives.
  void drop_line_feed() { drop_lf_ = true; }
  // Called whenever the host is asked for keys (at most about once a
  // millisecond while polling): the front end's turn.
  void set_on_host_ask(void (*hook)(void*), void* context) {
    on_ask_ = hook;
    on_ask_context_ = context;
  }
  // Called once the program has made `calls` more input-status calls (its
  // work, counted alike at any pace), the first time at its first call; the
  // hook answers how many calls on to be called again, 0 for never.
  void set_on_work(uint32_t (*hook)(void*, uint32_t calls), void* context) {
    on_work_ = hook;
    on_work_context_ = context;
    work_left_ = 1;
    arm(1);
  }
  // Called with a host answer that ends the run (an interrupt, a rerun): the
  // hook ends it and does not return. Without one, such an answer ends the
  // keyboard's input.
  void set_on_run_end(void (*hook)(void*, HostAnswer&&), void* context) {
    on_end_ = hook;
    on_end_context_ = context;
  }
  // True when a read would return at once with a key already queued (asks
  // nobody and consumes nothing, not even a pause's count).
  bool key_queued() const {
    return script_.empty() ? !keys_.empty() : script_.front().pause == 0;
  }

 private:
  // Out of line, so that the inlined ready() stays a decrement and a branch
  // in the programs' loops.
  [[gnu::noinline]] bool ready_slow();
  // The next look `n` calls on, or sooner when the work hook is due then.
  void arm(uint32_t n) {
    if (on_work_ && work_left_ < n) n = work_left_;
    countdown_ = armed_ = n;
  }
  // The calls made since the last arm, taken from the work hook's account:
  // never all it is owed while countdown_ is not 0.
  void count_work() { work_left_ -= armed_ - countdown_; }
  void work_done();  // at a look: the work hook's turn once its calls are made
  void pace_answer();  // waits for the next answer's turn
  void front_end_turn() {
    if (on_ask_) on_ask_(on_ask_context_);
  }
  bool ask_host();  // non-blocking; true if a key arrived
  void answered(HostAnswer&& answer);  // acts on the host's answer but for its keys
  void take_host_keys();  // scratch_ into keys_
  void settle_line_feed();  // drops the LF of a CR LF once it is queued
  std::deque<ScriptItem> script_;
  std::deque<Key> keys_;
  std::vector<Key> scratch_;
  KeySource* host_ = nullptr;
  bool host_ended_ = true;
  bool taken_ = true;  // a key was taken since the host was last asked
  bool drop_lf_ = false;
  void (*on_ask_)(void*) = nullptr;
  void* on_ask_context_ = nullptr;
  void (*on_end_)(void*, HostAnswer&&) = nullptr;
  void* on_end_context_ = nullptr;
  // ready() answers "no key" without a look until this counts down to 0; 1:
  // the next call looks (something is queued, or every call takes its turn).
  uint32_t countdown_ = 1;
  uint32_t armed_ = 1;  // what countdown_ was last set to
  uint32_t (*on_work_)(void*, uint32_t) = nullptr;
  void* on_work_context_ = nullptr;
  uint32_t work_left_ = 0;   // calls until the work hook is due
  uint32_t work_asked_ = 0;  // the calls it asked for last
  std::chrono::steady_clock::time_point last_ask_{};
  // Pacing: answers allowed per slice of time, the slice, and this slice's account.
  uint32_t slice_answers_ = 0;  // 0: no pacing
  std::chrono::steady_clock::duration slice_{};
  std::chrono::steady_clock::time_point slice_start_{};
  uint32_t answered_ = 0;
};

}  // namespace platform
