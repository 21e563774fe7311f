#include "platform/keyboard.h"

#include <charconv>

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
  polls_ = 0;
  last_ask_ = {};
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

bool Keyboard::ask_host() {
  if (host_ended_) return false;
  if (on_ask_) on_ask_(on_ask_context_);
  scratch_.clear();
  if (!host_->poll(scratch_)) host_ended_ = true;
  take_host_keys();
  last_ask_ = std::chrono::steady_clock::now();
  taken_ = false;
  return !keys_.empty();
}

bool Keyboard::ready() {
  if (!script_.empty()) {
    ScriptItem& head = script_.front();
    if (head.pause == 0) return true;
    if (--head.pause == 0) script_.pop_front();
    return false;
  }
  settle_line_feed();
  if (!keys_.empty()) return true;
  if (host_ended_) return false;
  if (taken_) return ask_host();
  // Look at the clock only every 64th call; ask the host at most once a millisecond.
  if ((++polls_ & 63) != 0) return false;
  if (std::chrono::steady_clock::now() - last_ask_ < std::chrono::milliseconds(1)) return false;
  return ask_host();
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
  while (keys_.empty() && !host_ended_) {
    if (on_ask_) on_ask_(on_ask_context_);
    scratch_.clear();
    if (!host_->wait(scratch_)) host_ended_ = true;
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
