// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys/key_bytes.h"
#include "host/terminal/key_decoder.h"

namespace {

// Decoded as one read, then the wait for more ran out.
std::string decode(const std::string& in) {
  std::string out;
  host::KeyDecoder d;
  d.decode(in, out);
  d.settle(out);
  return out;
}

std::string extended(uint8_t scan) { return std::string(1, '\0') + char(scan); }

TEST(KeyDecoder, CursorAndFunctionKeysBecomeExtendedKeys) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x1b[A", extended(0x48)},  {"\x1bOB", extended(0x50)},  {"\x1b[C", extended(0x4D)},
      {"\x1b[D", extended(0x4B)},  {"\x1b[H", extended(0x47)},  {"\x1b[4~", extended(0x4F)},
      {"\x1b[3~", extended(0x53)}, {"\x1b[2~", extended(0x52)}, {"\x1b[5~", extended(0x49)},
      {"\x1bOP", extended(0x3B)},  {"\x1b[15~", extended(0x3F)}, {"\x1b[21~", extended(0x44)},
      {"\x1b[24~", extended(0x86)}, {"\x1b[1;5A", extended(0x48)},  // with a modifier: the plain key
      {std::string(1, '\0'), extended(0x03)},                        // Ctrl-@
      {"\x1b[Z", "\t"},                                              // Shift+Tab: Tab
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in.substr(1);
}

TEST(KeyDecoder, OrdinaryKeysEscAloneAndUnknownSequences) {
  EXPECT_EQ(decode("ab\r\x7f"), "ab\r\x7f");
  EXPECT_EQ(decode("\x1b"), "\x1b");           // Esc pressed on its own
  EXPECT_EQ(decode("\x1bx"), "x");             // Alt-x: the key alone
  EXPECT_EQ(decode("\x1b\x1bx"), "\x1bx");     // Esc, then Alt-x
  EXPECT_EQ(decode("a\x1b[99~b"), "ab");       // unknown: dropped, not typed as text
  EXPECT_EQ(decode("\x1b[200~z\x1b[201~"), "z");  // bracketed paste markers
  EXPECT_EQ(decode("\x1b[12"), "");            // cut off
  EXPECT_EQ(decode("\x1b[A\x1b[Bq"), extended(0x48) + extended(0x50) + "q");
}

// What a terminal sends that is no key, taken whole by the standard's shape
// and dropped: not one byte of it reaches the program, and the keys around it
// are as typed. The Linux console's F1 to F5 (ESC [ [ A to E) are keys.
TEST(KeyDecoder, SequencesThatAreNoKeyAreDroppedWhole) {
  const struct {
    const char* what;
    std::string in;
    std::string out;  // between "a" and "b"
  } cases[] = {
      {"device attributes", "\x1b[?62;4c", ""},
      {"secondary device attributes", "\x1b[>41;354;0c", ""},
      {"an SGR mouse report", "\x1b[<0;12;5M", ""},
      {"an SGR mouse release", "\x1b[<0;12;5m", ""},
      {"a cursor shape (an intermediate byte)", "\x1b[2 q", ""},
      {"a mode report", "\x1b[?2004;1$y", ""},
      {"a colon in the parameters", "\x1b[4:3m", ""},
      {"a parameter after an intermediate", "\x1b[1 2q", ""},
      {"a cursor position report", "\x1b[12;40R", ""},
      {"an unknown final byte", "\x1b[5x", ""},
      {"an OSC answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\a", ""},
      {"an OSC answer ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", ""},
      {"a DCS answer", "\x1bP1$r0m\x1b\\", ""},
      {"a DCS with a BEL in it", "\x1bPq\a#0\x1b\\", ""},
      {"an APC", "\x1b_Gi=1;OK\x1b\\", ""},
      {"a PM and an SOS", "\x1b^hidden\x1b\\\x1bXhidden\x1b\\", ""},
      {"a string cancelled by CAN", "\x1b]0;title\x18", ""},
      {"a string cut off by a sequence", "\x1b]0;title\x1b[A", extended(0x48)},
      {"Linux console F1", "\x1b[[A", extended(0x3B)},
      {"Linux console F5", "\x1b[[E", extended(0x3F)},
      {"ESC [ [ and no F key", "\x1b[[Z", ""},
      {"a sequence broken by a control character", "\x1b[12\r", "\r"},
      {"a sequence broken by ESC", "\x1b[?1\x1b[B", extended(0x50)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode("a" + c.in + "b"), "a" + c.out + "b") << c.what;
    // Byte by byte, as a slow line brings it.
    host::KeyDecoder d;
    std::string out;
    for (const char ch : "a" + c.in + "b") d.decode(std::string(1, ch), out);
    d.settle(out);
    EXPECT_EQ(out, "a" + c.out + "b") << c.what << ", byte by byte";
  }
}

// Over ssh or a slow pty a key's sequence may arrive in two reads: the start
// is held for the next read, which completes the key; only when no more comes
// in time is a held ESC the Esc key.
TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  const struct {
    std::vector<std::string> reads;
    std::string out;
  } cases[] = {
      {{"\x1b", "[A"}, extended(0x48)},
      {{"\x1b[", "A"}, extended(0x48)},
      {{"x\x1b", "OP"}, "x" + extended(0x3B)},
      {{"\x1b[1", "5~"}, extended(0x3F)},
      {{"\x1b[1;", "5A"}, extended(0x48)},
      {{"\x1b", "[", "2", "4", "~"}, extended(0x86)},
      {{"\x1b[" + std::string(100, '0') + "3", "~"}, extended(0x53)},  // however long, held small
      {{"\x1b", "\x1b", "[B"}, "\x1b" + extended(0x50)},
      {{"\x1b", "q"}, "q"},      // Alt-q, its ESC in a read of its own
      {{"\x1b", ""}, "\x1b"},    // Esc alone: the wait decides
      {{"a\x1b[1"}, "a"},         // begun and never finished: dropped
  };
  for (const auto& c : cases) {
    host::KeyDecoder d;
    std::string out, shown;
    for (const auto& r : c.reads) {
      d.decode(r, out);
      shown += r + "|";
    }
    d.settle(out);
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(out, c.out) << shown.substr(1);
  }
}

TEST(KeyDecoder, HoldsOnlyWhatMayBeTheStartOfAKey) {
  host::KeyDecoder d;
  std::string out;
  d.decode("ab", out);
  EXPECT_FALSE(d.holding());
  d.decode("\x1b", out);
  EXPECT_TRUE(d.holding());
  EXPECT_EQ(out, "ab");  // nothing of the Esc yet
  d.decode("[", out);
  EXPECT_TRUE(d.holding());
  d.decode("C", out);
  EXPECT_FALSE(d.holding());
  EXPECT_EQ(out, "ab" + extended(0x4D));
}

// Esc, and a key after it once the wait for more has run out: both, as
// typed (Alt is only what comes with the ESC).
TEST(KeyDecoder, EscThenAKeyAfterTheWaitIsBoth) {
  host::KeyDecoder d;
  std::string out;
  d.decode("\x1b", out);
  d.settle(out);
  d.decode("x", out);
  d.decode("\x1b", out);
  d.settle(out);
  d.decode("[A", out);
  EXPECT_EQ(out, "\x1bx\x1b[A");
}

using host::keys::Does;

std::string bytes(const host::keys::Typed& t) { return std::string(reinterpret_cast<const char*>(t.bytes), t.count); }

// Every row of Ctrl's table, as a terminal sends it: the control character,
// 00h to 1Fh (Space, 2 and 6 send the bytes of the rows they stand for).
// Ctrl-C never reaches the decoder: the terminal's own interrupt (its modes
// keep it; terminal_owner_test) ends the run.
TEST(KeyDecoder, EveryCtrlKeyTypesWhatTheKeysTableSays) {
  for (const host::keys::CtrlKey& row : host::keys::kCtrlKeys) {
    if (row.typed.does == Does::kInterrupt) continue;
    const std::string sent(1, char(row.key - 0x40));
    EXPECT_EQ(decode(sent), bytes(row.typed)) << "Ctrl-" << row.key;
    if (row.key == '[') continue;  // ESC: what follows it would be Alt's
    EXPECT_EQ(decode("a" + sent + "b"), "a" + bytes(row.typed) + "b") << "Ctrl-" << row.key;
  }
}

// Alt with any key types what the key types alone. A terminal sends Alt as
// ESC before the key's bytes, or in a cursor or function key's sequence as
// its modifier 3; the table's own Alt keys the terminal has none of, so they
// too type the key alone. (ESC ESC is Esc twice: Alt+Esc cannot be told from
// it.)
TEST(KeyDecoder, EveryAltKeyTypesTheKeyAlone) {
  for (char c = 0x20; c < 0x7F; ++c) {
    const std::string key(1, c);
    EXPECT_EQ(decode("\x1b" + key), decode(key)) << "Alt+" << key;
    // Alone in its read and then the wait, as a user types it.
    host::KeyDecoder d;
    std::string out;
    d.decode("\x1b" + key, out);
    d.settle(out);
    EXPECT_EQ(out, key) << "Alt+" << key << ", then the wait";
  }
  const struct {
    const char* name;
    std::string alone, with_alt;  // as a terminal sends them
  } named[] = {
      {"Enter", "\r", "\x1b\r"},         {"Backspace", "\x7f", "\x1b\x7f"},  // (DEL, which line input takes as Backspace)
      {"Tab", "\t", "\x1b\t"},           {"ArrowUp", "\x1b[A", "\x1b[1;3A"},
      {"ArrowDown", "\x1b[B", "\x1b[1;3B"}, {"ArrowLeft", "\x1b[D", "\x1b[1;3D"},
      {"ArrowRight", "\x1b[C", "\x1b[1;3C"}, {"Home", "\x1b[H", "\x1b[1;3H"},
      {"End", "\x1b[F", "\x1b[1;3F"},     {"Insert", "\x1b[2~", "\x1b[2;3~"},
      {"Delete", "\x1b[3~", "\x1b[3;3~"}, {"PageUp", "\x1b[5~", "\x1b[5;3~"},
      {"PageDown", "\x1b[6~", "\x1b[6;3~"}, {"F1", "\x1bOP", "\x1b[1;3P"},
      {"F2", "\x1bOQ", "\x1b[1;3Q"},      {"F3", "\x1bOR", "\x1b[1;3R"},
      {"F4", "\x1bOS", "\x1b[1;3S"},      {"F5", "\x1b[15~", "\x1b[15;3~"},
      {"F6", "\x1b[17~", "\x1b[17;3~"},   {"F7", "\x1b[18~", "\x1b[18;3~"},
      {"F8", "\x1b[19~", "\x1b[19;3~"},   {"F9", "\x1b[20~", "\x1b[20;3~"},
      {"F10", "\x1b[21~", "\x1b[21;3~"},  {"F11", "\x1b[23~", "\x1b[23;3~"},
      {"F12", "\x1b[24~", "\x1b[24;3~"},
  };
  for (const host::keys::NamedKey& key : host::keys::kNamedKeys) {
    if (std::string_view(key.name) == "Escape") continue;
    const auto* sent = std::find_if(std::begin(named), std::end(named),
                                    [&](const auto& n) { return std::string_view(n.name) == key.name; });
    ASSERT_NE(sent, std::end(named)) << key.name << ": what a terminal sends for it is not in this test";
    if (std::string_view(key.name) != "Backspace") {
      EXPECT_EQ(decode(sent->alone), bytes(key.typed)) << key.name;
    }
    EXPECT_EQ(decode(sent->with_alt), decode(sent->alone)) << "Alt+" << key.name;
  }
}

}  // namespace
