// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "mandelbrot/dialogue.h"
#include "platform/machine.h"
#include "tests/support/recording_screen.h"

namespace {

std::vector<platform::ScriptItem> script(const std::string& text) {
  std::vector<platform::ScriptItem> items;
  std::string error;
  EXPECT_TRUE(platform::parse_key_script(text, items, error)) << error;
  return items;
}

// Runs the parameter dialogue with typed keys, optionally followed by
// redirected bytes, and returns the parameters and everything the console got.
struct Dialogue {
  mandelbrot::Parameters p;
  std::string console;
};

class Redirected : public platform::KeySource {
 public:
  explicit Redirected(std::string bytes) : bytes_(std::move(bytes)) {}
  platform::HostAnswer poll(std::vector<platform::Key>& out) override { return wait(out); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    for (const char c : bytes_) out.push_back({uint8_t(c), false});
    const bool any = !bytes_.empty();
    bytes_.clear();
    return platform::input_goes_on(any);
  }

 private:
  std::string bytes_;
};

Dialogue ask(const std::string& typed, const std::string& redirected = "") {
  testing_support::RecordingScreen screen;
  Redirected input(redirected);
  platform::Machine m({script(typed), {}}, &input, &screen);
  Dialogue d;
  m.run([&] {
    mandelbrot::ask_parameters(d.p);
    return 0;
  });
  d.console = screen.text;
  return d;
}

TEST(Dialogue, EmptyAnswersGiveTheDefaultsRightAligned) {
  const Dialogue d = ask("\\r\\r\\r");
  EXPECT_EQ(d.p.ACORNER, -2.0);
  EXPECT_EQ(d.p.BCORNER, -1.25);
  EXPECT_EQ(d.p.SIDE, 2.9);
  EXPECT_EQ(d.console,
            "Enter ACORNER\r\n"
            "ACORNER is            -2.000000\r\n"
            "\r\nEnter BCORNER\r\n"
            "BCORNER is            -1.250000\r\n"
            "\r\nEnter SIDE\r\n"
            "SIDE is             2.900000\r\n");
}

TEST(Dialogue, AnswersThatAreNoUsableNumberGiveTheDefault) {
  for (const char* answer : {"0", "0.0", "-0", "abc", "", "1e999", "-1e999", "nan", "inf", "0x10", " +", "."}) {
    const Dialogue d = ask(std::string(answer) + "\\r\\r\\r");
    EXPECT_EQ(d.p.ACORNER, -2.0) << answer;
    EXPECT_EQ(d.p.BCORNER, -1.25) << answer;
  }
}

TEST(Dialogue, NumbersAreUsedAsTheyAre) {
  const struct {
    const char* answer;
    double value;
  } cases[] = {
      {"-1.5", -1.5},
      {"  2.5e-1xyz", 0.25},
      {"7.", 7.0},
      {".5", 0.5},
      {"1e3", 1000.0},
      {"3e", 3.0},  // an exponent without digits is not part of the number
      // 40 characters: longer than the old 29-character buffer, kept whole.
      {"-1.2345678901234567890123456789012345678", -1.2345678901234567890123456789012345678},
  };
  for (const auto& c : cases) {
    const Dialogue d = ask(std::string(c.answer) + "\\r\\r\\r");
    EXPECT_EQ(d.p.ACORNER, c.value) << c.answer;
    EXPECT_EQ(d.p.BCORNER, -1.25) << c.answer;  // nothing left over for the next prompt
  }
}

TEST(Dialogue, TypedAnswersAreEchoedAndEditable) {
  const Dialogue d = ask("-1.55\\x08\\r0.5\\r\\r");
  EXPECT_EQ(d.p.ACORNER, -1.5);
  EXPECT_EQ(d.p.BCORNER, 0.5);
  EXPECT_NE(d.console.find("Enter ACORNER-1.55\b \b\r\nACORNER is            -1.500000\r\n"),
            std::string::npos)
      << d.console;
}

TEST(Dialogue, ExtendedKeysAreNotTypedIntoTheAnswer) {
  // A cursor key arrives as 0 and its scan code (48h, the up arrow: 'H').
  const Dialogue d = ask("1\\x00\\x482\\r\\r\\r");
  EXPECT_EQ(d.p.ACORNER, 12.0);
  EXPECT_NE(d.console.find("Enter ACORNER12\r\n"), std::string::npos) << d.console;
}

TEST(Dialogue, RedirectedAnswersAreNotEchoedAndEndOfInputGivesDefaults) {
  const Dialogue d = ask("", "-1.5\r\n0.25\n");
  EXPECT_EQ(d.p.ACORNER, -1.5);
  EXPECT_EQ(d.p.BCORNER, 0.25);
  EXPECT_EQ(d.p.SIDE, 2.9);  // end of input: an empty answer
  EXPECT_EQ(d.console,
            "Enter ACORNERACORNER is            -1.500000\r\n"
            "\r\nEnter BCORNERBCORNER is             0.250000\r\n"
            "\r\nEnter SIDESIDE is             2.900000\r\n");
}

TEST(Dialogue, ALoneCrEndsARedirectedLineAsCrLfDoes) {
  const Dialogue d = ask("", " 12\r34\r\n5\n");
  EXPECT_EQ(d.p.ACORNER, 12.0);
  EXPECT_EQ(d.p.BCORNER, 34.0);
  EXPECT_EQ(d.p.SIDE, 5.0);
}

TEST(Dialogue, ALineLongerThanTheLineInputIsCutAndTheRestDropped) {
  // 140 digits: the line input keeps 133 of them; the rest of the line is not
  // left for the next prompt.
  const std::string digits(140, '1');
  const Dialogue d = ask("", "0." + digits + "\n5\n");
  EXPECT_NEAR(d.p.ACORNER, 0.1111111111, 1e-9);
  EXPECT_EQ(d.p.BCORNER, 5.0);
}

TEST(Dialogue, KeyWaitingIsMinusOneWhenAKeyIsThere) {
  platform::Machine m({script("x"), {}}, nullptr, nullptr);
  m.run([] {
    EXPECT_EQ(mandelbrot::key_waiting(), -1);
    EXPECT_EQ(mandelbrot::wait_to_continue(), 'x');
    EXPECT_EQ(mandelbrot::key_waiting(), 0);
    return 0;
  });
}

}  // namespace
