// SPDX-License-Identifier: MIT
// Line input: typed keys echoed and edited as the console's line editor does,
// redirected bytes taken as they stand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/dos/runtime.h"
#include "tests/support/recording_screen.h"

namespace platform {
namespace {

class Redirected : public KeySource {
 public:
  explicit Redirected(std::string bytes) : bytes_(std::move(bytes)) {}
  platform::HostAnswer poll(std::vector<Key>& out) override { return wait(out); }
  platform::HostAnswer wait(std::vector<Key>& out) override {
    for (const char c : bytes_) out.push_back({uint8_t(c), false});
    const bool any = !bytes_.empty();
    bytes_.clear();
    return platform::input_goes_on(any);
  }

 private:
  std::string bytes_;
};

struct Line {
  std::string text;  // what the line input stored
  std::string echo;  // what went to the console after the prompt
  int column;        // the console's column once the line ended
};

// Writes `prompt`, then reads one line into a 30-byte buffer from the key
// script `typed` followed by the redirected bytes. Without an Enter the line
// ends with the input, so the cursor stays where the editing left it.
Line read_line(const std::string& prompt, const std::string& typed, const std::string& redirected = "") {
  std::vector<ScriptItem> keys;
  std::string error;
  EXPECT_TRUE(parse_key_script(typed, keys, error)) << error;
  testing_support::RecordingScreen screen;
  Redirected input(redirected);
  Machine m({keys, {}}, &input, &screen);
  Line line;
  m.run([&] {
    console_out(prompt);
    char buf[30];
    rt_read_line(buf, sizeof buf);
    line.text = buf;
    line.column = m.console.column();
    return 0;
  });
  line.echo = screen.text.substr(prompt.size());
  return line;
}

struct EditCase {
  const char* name;
  std::string prompt, typed, redirected;
  std::string text, echo;
  int column;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, StoresAndEchoes) {
  const EditCase& c = GetParam();
  const Line line = read_line(c.prompt, c.typed, c.redirected);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.echo, c.echo);
  EXPECT_EQ(line.column, c.column);
}

const std::string k79(79, '.');  // a prompt that leaves the cursor on column 80

INSTANTIATE_TEST_SUITE_P(
    Typed, LineEditing,
    ::testing::Values(
        EditCase{"Enter ends the line on a new one", "", "ab\\r", "", "ab", "ab\r\n", 1},
        EditCase{"backspace blanks the last character", "", "ab\\x08c", "", "ac", "ab\b \bc", 3},
        EditCase{"DEL is backspace too", "", "ab\\x7F", "", "a", "ab\b \b", 2},
        EditCase{"backspace on an empty line does nothing", "", "\\x08a", "", "a", "a", 2},
        EditCase{"Esc cancels the line: backslash, new line, empty again", "Enter X", "-1.5\\e2", "", "2",
                 "-1.5\\\r\n2", 2},
        EditCase{"Esc on an empty line", "", "\\e", "", "", "\\\r\n", 1},
        EditCase{"backspace after Esc stops at the new line's start", "", "ab\\e\\x08c", "", "c",
                 "ab\\\r\nc", 2},
        EditCase{"backspace over a TAB goes back to where it began", "", "a\\t\\x08b", "", "ab",
                 "a\t\b\b\b\b\b\b\bb", 3},
        EditCase{"a TAB from a prompt's column", "Enter X", "\\t\\x08", "", "", "\t\b", 8},
        EditCase{"a TAB on a tab stop moves a whole stop", "12345678", "\\t\\x08z", "", "z",
                 "\t\b\b\b\b\b\b\b\bz", 10},
        EditCase{"two TABs taken back one at a time", "", "\\t\\t\\x08\\x08x", "", "x",
                 "\t\t\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\bx", 2},
        EditCase{"characters on column 80 overwrote it: blanked in place", k79, "ab\\x08\\x08", "", "",
                 "ab  ", 80},
        EditCase{"a TAB on column 80 did not move: nothing to take back", k79, "a\\t\\x08\\x08", "", "",
                 "a\t ", 80},
        EditCase{"redirected input is not edited", "", "", "ab\x1b\bc\n", "ab\x1b\bc", "", 1},
        EditCase{"typed, cancelled, then redirected", "", "x\\e", "y\n", "y", "x\\\r\n", 1}));

// Typed keys after redirected ones on one line (a key source that mixes
// them): backspace takes a redirected character out of the line but has no
// echo of it to take back.
TEST(LineInput, BackspaceOverARedirectedCharacterEchoesNothing) {
  class Mixed : public KeySource {
   public:
    platform::HostAnswer poll(std::vector<Key>& out) override { return wait(out); }
    platform::HostAnswer wait(std::vector<Key>& out) override {
      if (sent_) return platform::input_goes_on(false);
      sent_ = true;
      out.insert(out.end(), {{'a', true}, {'b', false}, {'\b', true}, {'c', true}});
      return platform::input_goes_on(true);
    }

   private:
    bool sent_ = false;
  } keys;
  testing_support::RecordingScreen screen;
  Machine m({}, &keys, &screen);
  std::string text;
  m.run([&] {
    console_out("Enter X");
    char buf[30];
    rt_read_line(buf, sizeof buf);
    text = buf;
    return 0;
  });
  EXPECT_EQ(text, "ac");
  EXPECT_EQ(screen.text, "Enter Xac");
}

}  // namespace
}  // namespace platform
