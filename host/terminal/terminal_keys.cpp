// SPDX-License-Identifier: MIT
#include "host/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/terminal_owner.h"

namespace host {

// Appends typed keys to `out`. False means input has ended, and later calls then return at once;
// true may come without a key, after a timeout, a signal or bytes the decoder still holds.
bool TerminalKeys::read(std::vector<platform::Key>& out, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (ended_) return false;
  if (decoder_.holding()) {
    // Rounded up, since 0.4 ms left would otherwise count as 0 and settle early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(held_since_ + KeyDecoder::kHold - Clock::now());
    if (left.count() <= 0) {
      settle(out);
      return true;
    }
    // With 30 ms left, an endless wait (-1) or one of 100 becomes 30, while 0 stays 0.
    if (timeout_ms < 0 || timeout_ms > left.count()) timeout_ms = int(left.count());
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n < 0) {
    // A signal does not end input: returning lets the front end's wait loop follow a resize or
    // continue.
    if (errno == EINTR || errno == EAGAIN) return true;
    ended_ = true;
    return false;
  }
  if (n == 0) {
    if (decoder_.holding() && Clock::now() >= held_since_ + KeyDecoder::kHold) settle(out);
    return true;
  }
  char buf[256];
  const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN) return true;
    ended_ = true;  // EIO: the terminal hung up
    return false;
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  const bool held = decoder_.holding();
  keys_.clear();
  decoder_.decode(std::string_view(buf, std::size_t(got)), keys_);
  // Bytes that arrive during a hold do not restart its time.
  if (!held && decoder_.holding()) held_since_ = Clock::now();
  for (const char c : keys_) out.push_back({uint8_t(c), true});
  return true;
}

void TerminalKeys::settle(std::vector<platform::Key>& out) {
  keys_.clear();
  decoder_.settle(keys_);
  for (const char c : keys_) out.push_back({uint8_t(c), true});
}

bool RawKeyboard::take() {
  // A repeated take changes nothing, so one give_back() is enough.
  if (taken_) return true;
  std::string error;  // no terminal to take: the keys come as redirected input
  taken_ = terminal_owner::take(terminal_owner::Use::kKeyboard, {}, error);
  return taken_;
}

void RawKeyboard::give_back() {
  if (!taken_) return;
  taken_ = false;
  terminal_owner::give_back();
}

}  // namespace host
