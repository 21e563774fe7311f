// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in.substr(1);
}

TEST(KeyDecoder, OrdinaryKeysEscAloneAndUnknownSequences) {
  EXPECT_EQ(decode("ab\r\x7f"), "ab\r\x7f");
  EXPECT_EQ(decode("\x1b"), "\x1b");           // Esc pressed on its own
  EXPECT_EQ(decode("\x1bx"), "\x1bx");         // Esc, then x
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
      {{"\x1b", "q"}, "\x1bq"},  // Esc, then q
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

}  // namespace
