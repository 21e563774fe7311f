// SPDX-License-Identifier: MIT
#include "platform/keyboard.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <thread>

namespace platform {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool parse_key_script(std::string_view text, std::vector<ScriptItem>& out, std::string& error) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      out.push_back({uint8_t(c), 0});
      continue;
    }
    if (++i == text.size()) {
      error = "key script ends in a lone backslash";
      return false;
    }
    switch (text[i]) {
      case 'r':
      case 'n': out.push_back({0x0D, 0}); break;
      case 't': out.push_back({0x09, 0}); break;
      case 'e': out.push_back({0x1B, 0}); break;
      case '\\': out.push_back({'\\', 0}); break;
      case 'x': {
        const int hi = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          error = "\\x in the key script needs two hex digits";
          return false;
        }
        out.push_back({uint8_t(hi * 16 + lo), 0});
        i += 2;
        break;
      }
      case 'p': {
        const std::size_t close = text.find('}', i);
        if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string_view::npos) {
          error = "\\p in the key script needs a count in braces, as \\p{100}";
          return false;
        }
        const std::string_view digits = text.substr(i + 2, close - i - 2);
        uint32_t n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
          error = "\\p{N} in the key script needs a whole number N";
          return false;
        }
        if (n > 0) out.push_back({0, n});
        i = close;
        break;
      }
      default:
        error = std::string("unknown escape \\") + text[i] + " in the key script";
        return false;
    }
  }
  return true;
}

void Keyboard::reset(std::vector<ScriptItem> script, KeySource* host) {
  script_.assign(script.begin(), script.end());
  keys_.clear();
  host_ = host;
  host_ended_ = host == nullptr;
  taken_ = true;
  if (on_work_) count_work();
  arm(1);
  last_ask_ = {};
  answered_ = 0;
  slice_start_ = {};
}

void Keyboard::set_pace(uint32_t per_second) {
  if (on_work_) count_work();
  arm(1);
  answered_ = 0;
  slice_start_ = {};
  if (per_second == 0) {
    slice_answers_ = 0;
    return;
  }
  // Slices of about a millisecond where the rate allows, so that a fast pace
  // does not sleep once a call; a slow one sleeps 1/N s between answers.
  slice_answers_ = std::max<uint32_t>(1, per_second / 1000);
  slice_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(double(slice_answers_) / double(per_second)));
}

void Keyboard::pace_answer() {
  using clock = std::chrono::steady_clock;
  if (answered_ < slice_answers_) {
    if (answered_++ == 0) slice_start_ = std::max(slice_start_, clock::now());
    return;
  }
  // This slice's answers are given: sleep to its end, in pieces of at most
  // 10 ms with the front end's turn between them, so a window stays live.
  const clock::time_point end = slice_start_ + slice_;
  for (clock::time_point now = clock::now(); now < end; now = clock::now()) {
    const clock::duration piece = std::min(end - now, clock::duration(std::chrono::milliseconds(10)));
    if (host_)
      answered(host_->pause(piece));
    else
      std::this_thread::sleep_for(piece);
    front_end_turn();
  }
  // The next slice is due where this one ended: a sleep that wakes late (a
  // page's timers, some milliseconds at a time) is made up by the slices
  // after it, so the pace holds over a whole picture. Fallen far behind (a
  // page hidden, the machine stopped), the pace starts afresh from now.
  constexpr clock::duration kMostBehind = std::chrono::milliseconds(100);
  const clock::time_point now = clock::now();
  slice_start_ = now - end > kMostBehind ? now : end;
  answered_ = 1;
}

void Keyboard::take_host_keys() {
  keys_.insert(keys_.end(), scratch_.begin(), scratch_.end());
  settle_line_feed();
}

void Keyboard::settle_line_feed() {
  if (!drop_lf_ || keys_.empty()) return;
  if (keys_.front().byte == 0x0A && !keys_.front().typed) keys_.pop_front();
  drop_lf_ = false;
}

void Keyboard::answered(HostAnswer&& answer) {
  if (answer.kind == HostAnswer::kInputEnded) host_ended_ = true;
  if (!answer.ends_run()) return;
  if (on_end_) on_end_(on_end_context_, std::move(answer));
  host_ended_ = true;  // nobody to end the run: the input ends instead
}

bool Keyboard::ask_host() {
  if (host_ended_) return false;
  front_end_turn();
  scratch_.clear();
  answered(host_->poll(scratch_));
  take_host_keys();
  last_ask_ = std::chrono::steady_clock::now();
  taken_ = false;
  return !keys_.empty();
}

void Keyboard::work_done() {
  // countdown_ is 0: every call armed for has been made.
  work_left_ -= armed_;
  countdown_ = armed_ = 1;
  if (work_left_ != 0) return;
  const uint32_t calls = work_asked_ ? work_asked_ : 1;
  work_asked_ = work_left_ = on_work_(on_work_context_, calls);
  if (work_left_ == 0) on_work_ = nullptr;
}

bool Keyboard::ready_slow() {
  if (on_work_) work_done();
  arm(1);  // look at the next call too, unless found otherwise below
  if (slice_answers_) pace_answer();
  if (!script_.empty()) {
    ScriptItem& head = script_.front();
    if (head.pause == 0) return true;
    if (--head.pause == 0) script_.pop_front();
    return false;
  }
  settle_line_feed();
  if (!keys_.empty()) return true;
  // Paced, every answer takes its turn and looks; unpaced, the next look is
  // kPollsBetweenLooks calls on.
  const uint32_t later = slice_answers_ ? 1 : kPollsBetweenLooks;
  if (host_ended_) {
    // Nothing will come: later calls answer "no key" without a look (until a
    // reset or a read). A paced keyboard keeps answering one call at a time.
    if (!slice_answers_) arm(std::numeric_limits<uint32_t>::max());
    return false;
  }
  if (!taken_ && std::chrono::steady_clock::now() - last_ask_ < kLookPeriod) {
    arm(later);
    return false;
  }
  if (ask_host()) return true;
  arm(later);
  return false;
}

Key Keyboard::read() {
  while (!script_.empty()) {
    const ScriptItem head = script_.front();
    script_.pop_front();
    if (head.pause == 0) {
      taken_ = true;
      return {head.byte, true};
    }
  }
  if (on_work_) count_work();
  arm(1);  // after a read, status looks again at once
  while (keys_.empty() && !host_ended_) {
    front_end_turn();
    scratch_.clear();
    answered(host_->wait(scratch_));
    take_host_keys();
  }
  if (keys_.empty()) return {kCtrlZ, false};
  settle_line_feed();
  if (keys_.empty()) return read();  // that LF was all there was: wait again
  const Key k = keys_.front();
  keys_.pop_front();
  taken_ = true;
  return k;
}

}  // namespace platform
