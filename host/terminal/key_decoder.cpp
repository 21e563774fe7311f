// SPDX-License-Identifier: MIT
#include "host/terminal/key_decoder.h"

#include "host/keys/key_bytes.h"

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

void append(const keys::Typed& typed, std::string& out) {
  out.append(reinterpret_cast<const char*>(typed.bytes), typed.count);
}

// The second byte of ESC [, ESC O and the control strings' ESC ] P X ^ _.
bool introducer(char c) {
  switch (c) {
    case '[': case 'O': case ']': case 'P': case 'X': case '^': case '_': return true;
    default: return false;
  }
}

}  // namespace

void KeyDecoder::settle(std::string& out) {
  if (held_.size() == 1) {
    out.push_back(kEsc);  // Esc on its own
  } else if (held_.size() == 2 && introducer(held_[1])) {
    out.push_back(held_[1]);  // nothing came after the introducer: Alt with its key
  }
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
    if (c != kEsc) {
      // A key's own byte. A control byte is Ctrl with a key, and types what
      // the keys' table says (Ctrl-@'s 00h: the extended key 03h); Ctrl-C
      // reaches the decoder only where the terminal does not interrupt.
      const keys::Typed* ctrl = uint8_t(c) < 0x20 ? keys::ctrl_key(char(c + 0x40)) : nullptr;
      if (ctrl && ctrl->does == keys::Does::kTypes) append(*ctrl, out);
      else out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 == in.size()) {
      held_.assign(1, kEsc);  // Esc, or a sequence begun: the next input or the wait says
      return;
    }
    std::size_t next = 0;
    switch (in[i + 1]) {
      case '[': next = control_sequence(in, i, out); break;
      case 'O': next = single_shift(in, i, out); break;
      case ']': case 'P': case 'X': case '^': case '_': next = control_string(in, i); break;
      case kEsc:
        out.push_back(kEsc);  // Esc, then what the next ESC begins
        ++i;
        continue;
      default:
        // Alt with a key: the terminal sends ESC before the key's bytes, and
        // the key types what it types without Alt.
        ++i;
        continue;
    }
    if (next == 0) return;  // cut off and held: the rest may follow
    i = next;
  }
}

namespace {

bool parameter_byte(char b) { return b >= 0x30 && b <= 0x3F; }
bool intermediate_byte(char b) { return b >= 0x20 && b <= 0x2F; }
bool final_byte(char b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

// ESC [, parameter bytes, intermediate bytes, one final byte: the whole
// sequence is taken, and only a key's gives the key. A key's parameters are
// digits and ';' (the first number says which key; a modifier after ';', as
// in ESC [ 1 ; 5 A, gives the plain key); any other parameter byte (a
// private marker such as '?' or '<', a ':') or an intermediate byte makes it
// an answer or report, not a key (ESC [ ? 62 ; 4 c, ESC [ < 0 ; 12 ; 5 M,
// ESC [ 2 SP q). The Linux console's F1 to F5 are ESC [ [ A to E.
std::size_t KeyDecoder::control_sequence(std::string_view in, std::size_t i, std::string& out) {
  std::size_t j = i + 2;
  unsigned number = 0;
  bool digits = false, first_number = true, foreign = false, intermediates = false;
  for (; j < in.size(); ++j) {
    const char b = in[j];
    if (parameter_byte(b) && !intermediates) {
      if (b >= '0' && b <= '9') {
        digits = true;
        if (first_number && number < 1000) number = number * 10 + unsigned(b - '0');
      } else if (b == ';') {
        first_number = false;
      } else {
        foreign = true;
      }
    } else if (intermediate_byte(b) || parameter_byte(b)) {
      // (A parameter byte after an intermediate one breaks the shape: the
      // sequence is still taken to its final byte.)
      intermediates = foreign = true;
    } else {
      break;
    }
  }
  if (j == in.size()) {
    // Held as what it has decided so far, which parses again to the same: a
    // sequence that is no key is held as ESC [ SP.
    held_.assign({kEsc, '['});
    if (foreign) {
      held_ += ' ';
    } else {
      if (digits) held_ += std::to_string(number);
      if (!first_number) held_ += ';';
    }
    return 0;
  }
  const char final = in[j];
  if (!final_byte(final)) return j;  // a byte with no place in a sequence ends it, and is read as itself
  if (final == '[' && j == i + 2) {
    // ESC [ [ and a letter.
    if (j + 1 == in.size()) {
      held_.assign({kEsc, '[', '['});
      return 0;
    }
    const char letter = in[j + 1];
    if (letter >= 'A' && letter <= 'E') {
      out.push_back('\0');
      out.push_back(char(kF1 + (letter - 'A')));
    }
    return final_byte(letter) ? j + 2 : j + 1;
  }
  // A letter's key has no number but 1 before a modifier (ESC [ 12 ; 40 R is
  // a cursor position report, not F3). ESC [ Z is Shift+Tab: Tab.
  if (!foreign && number <= 1 && final == 'Z') {
    append(*keys::named_key("Tab"), out);
    return j + 1;
  }
  const uint8_t scan = foreign ? 0 : final == '~' ? tilde_key(number) : number <= 1 ? letter_key(final) : 0;
  if (scan) {
    out.push_back('\0');
    out.push_back(char(scan));
  }
  return j + 1;
}

// ESC O and one character (some terminals put a number between): the
// application-mode cursor keys and F1 to F4.
std::size_t KeyDecoder::single_shift(std::string_view in, std::size_t i, std::string& out) {
  std::size_t j = i + 2;
  unsigned number = 0;
  bool digits = false, first_number = true;
  for (; j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';'); ++j) {
    if (in[j] == ';') {
      first_number = false;
    } else {
      digits = true;
      if (first_number && number < 1000) number = number * 10 + unsigned(in[j] - '0');
    }
  }
  if (j == in.size()) {
    held_.assign({kEsc, 'O'});
    if (digits) held_ += std::to_string(number);
    if (!first_number) held_ += ';';
    return 0;
  }
  const char final = in[j];
  if (final < 0x20 || final > 0x7E) return j;
  if (const uint8_t scan = letter_key(final)) {
    out.push_back('\0');
    out.push_back(char(scan));
  }
  return j + 1;
}

// ESC ] (an operating system command), ESC P (a device control string), ESC X,
// ESC ^ and ESC _: a string up to the string terminator ESC \ (or BEL, which
// ends an operating system command too), dropped whole, however it comes
// (a terminal's answer to a question, say). CAN or SUB cancels it; an ESC not
// followed by '\' ends it and begins what follows.
std::size_t KeyDecoder::control_string(std::string_view in, std::size_t i) {
  const char kind = in[i + 1];
  for (std::size_t j = i + 2; j < in.size(); ++j) {
    const char b = in[j];
    if ((b == '\a' && kind == ']') || b == 0x18 || b == 0x1A) return j + 1;
    if (b != kEsc) continue;
    if (j + 1 == in.size()) {
      held_.assign({kEsc, kind, kEsc});
      return 0;
    }
    return in[j + 1] == '\\' ? j + 2 : j;
  }
  // Held as begun; a byte of its body, if it has one, tells it from ESC and
  // its introducer alone, which is Alt with that key when nothing follows.
  held_.assign({kEsc, kind});
  if (in.size() > i + 2) held_ += ' ';
  return 0;
}

}  // namespace host
