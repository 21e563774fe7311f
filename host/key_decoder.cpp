// SPDX-License-Identifier: MIT
#include "host/key_decoder.h"

#include "host/scan_codes.h"

namespace host {

namespace {

constexpr char kEsc = 0x1B;

using namespace scan;

// The final letter of ESC [ x or ESC O x.
uint8_t letter_key(char c) {
  switch (c) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// The number of ESC [ n ~.
uint8_t tilde_key(unsigned n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15: return uint8_t(kF1 + (n - 11));
    case 17: case 18: case 19: case 20: case 21: return uint8_t(kF1 + 5 + (n - 17));
    case 23: return kF11;
    case 24: return kF12;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::settle(std::string& out) {
  if (held_ == std::string_view(&kEsc, 1)) out.push_back(kEsc);
  held_.clear();
}

void KeyDecoder::decode(std::string_view input, std::string& out) {
  // A held beginning goes before the new input.
  std::string joined;
  std::string_view in = input;
  if (!held_.empty()) {
    joined = std::move(held_);
    held_.clear();
    joined.append(input);
    in = joined;
  }
  std::size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (c == '\0') {
      // Ctrl-@ (Ctrl-Space): the console's extended key 0, 03h.
      out.push_back('\0');
      out.push_back(char(kCtrlAt));
      ++i;
      continue;
    }
    if (c == kEsc && i + 1 == in.size()) {
      held_.assign(1, kEsc);  // Esc, or a sequence begun: the next input or the wait says
      return;
    }
    if (c != kEsc || (in[i + 1] != '[' && in[i + 1] != 'O')) {
      out.push_back(c);  // an ordinary key, or Esc followed by one
      ++i;
      continue;
    }
    // ESC [ parameters final, or ESC O final.
    std::size_t j = i + 2;
    unsigned number = 0;
    bool first_number = true;  // a modifier after ';' (ESC [ 1 ; 5 A) gives the plain key
    while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) {
      if (in[j] == ';') {
        first_number = false;
      } else if (first_number && number < 1000) {
        number = number * 10 + unsigned(in[j] - '0');
      }
      ++j;
    }
    if (j == in.size()) {
      // Cut off: the rest may follow. Held as what it has decided so far,
      // which parses again to the same.
      held_.assign({kEsc, in[i + 1]});
      if (j > i + 2 && number != 0) held_ += std::to_string(number);
      if (!first_number) held_ += ';';
      return;
    }
    const char final = in[j];
    uint8_t scan = 0;
    if (final == '~') scan = tilde_key(number);
    else if (final >= 0x40 && final <= 0x7E) scan = letter_key(final);
    if (scan) {
      out.push_back('\0');
      out.push_back(char(scan));
    }
    i = j + 1;
  }
}

}  // namespace host
