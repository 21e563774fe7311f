// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

using platform::Key;
using platform::ScriptItem;

std::vector<ScriptItem> script(const char* text) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(platform::parse_key_script(text, items, error)) << error;
  return items;
}

// A host whose input is a fixed list of redirected bytes, then end of input.
class FixedInput : public platform::KeySource {
 public:
  explicit FixedInput(std::string bytes) : bytes_(std::move(bytes)) {}
  platform::HostAnswer poll(std::vector<Key>& out) override {
    ++polls;
    return platform::input_goes_on(take(out));
  }
  platform::HostAnswer wait(std::vector<Key>& out) override { return platform::input_goes_on(take(out)); }
  int polls = 0;

 private:
  bool take(std::vector<Key>& out) {
    if (bytes_.empty()) return false;
    out.push_back({uint8_t(bytes_[0]), false});
    bytes_.erase(0, 1);
    return true;
  }
  std::string bytes_;
};

TEST(KeyScript, EscapesAndPauses) {
  const auto items = script("a\\r\\n\\t\\e\\\\\\x7A\\p{3}Z\\p{0}");
  const std::vector<std::pair<uint8_t, uint32_t>> want = {
      {'a', 0}, {0x0D, 0}, {0x0D, 0}, {0x09, 0}, {0x1B, 0}, {'\\', 0}, {0x7A, 0}, {0, 3}, {'Z', 0}};
  ASSERT_EQ(items.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(items[i].byte, want[i].first) << i;
    EXPECT_EQ(items[i].pause, want[i].second) << i;
  }
}

TEST(KeyScript, MalformedEscapesAreRefused) {
  for (const char* bad : {"\\", "\\q", "\\x4", "\\xZZ", "\\p", "\\p{", "\\p{x}", "\\p{}", "\\p3"}) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(platform::parse_key_script(bad, items, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Keyboard, PauseAnswersNoKeyThenTheKeyArrives) {
  platform::Keyboard kb;
  kb.reset(script("\\p{3}z"), nullptr);
  EXPECT_FALSE(kb.ready());
  EXPECT_FALSE(kb.ready());
  EXPECT_FALSE(kb.ready());
  EXPECT_TRUE(kb.ready());
  EXPECT_TRUE(kb.ready());  // status consumes nothing
  EXPECT_EQ(kb.read().byte, 'z');
  EXPECT_FALSE(kb.ready());
}

TEST(Keyboard, AWaitEndsAPauseAtOnce) {
  platform::Keyboard kb;
  kb.reset(script("\\p{1000}x"), nullptr);
  const Key k = kb.read();
  EXPECT_EQ(k.byte, 'x');
  EXPECT_TRUE(k.typed);
}

TEST(Keyboard, ScriptComesBeforeHostInputAndEndGivesCtrlZ) {
  FixedInput host("b");
  platform::Keyboard kb;
  kb.reset(script("a"), &host);
  EXPECT_EQ(kb.read().byte, 'a');
  const Key b = kb.read();
  EXPECT_EQ(b.byte, 'b');
  EXPECT_FALSE(b.typed);
  EXPECT_EQ(kb.read().byte, platform::kCtrlZ);
  EXPECT_EQ(kb.read().byte, platform::kCtrlZ);
  EXPECT_FALSE(kb.ready());
}

TEST(Keyboard, TheLineFeedOfACrLfIsDroppedWhenItArrives) {
  // Queued already, or arriving with the next read from the host: the LF that
  // follows a CR ending a line is not a key of its own; any other byte is.
  for (const char* input : {"\n5", "5"}) {
    FixedInput host(input);
    platform::Keyboard kb;
    kb.reset({}, &host);
    kb.drop_line_feed();
    EXPECT_EQ(kb.read().byte, '5') << input;
    EXPECT_EQ(kb.read().byte, platform::kCtrlZ) << input;
  }
}

TEST(Keyboard, StatusAsksTheHostRarelyWhileNothingComes) {
  // A host that never ends and never has a key: a terminal nobody types at.
  class Silent : public platform::KeySource {
   public:
    platform::HostAnswer poll(std::vector<Key>&) override { return ++polls, platform::HostAnswer{}; }
    platform::HostAnswer wait(std::vector<Key>&) override { return platform::input_goes_on(false); }
    int polls = 0;
  } host;
  platform::Keyboard kb;
  kb.reset({}, &host);
  for (int i = 0; i < 100000; ++i) ASSERT_FALSE(kb.ready());
  // The first call asks; later ones only every 64th call and at most once a millisecond.
  EXPECT_GE(host.polls, 1);
  EXPECT_LE(host.polls, 1 + 100000 / 64);
}

TEST(Keyboard, AKeyTypedWhileNothingCameIsSeenSoon) {
  // A terminal nobody types at for a while, then a key. Status answers "no
  // key" without asking in between, but asks again about once a millisecond.
  class LateKey : public platform::KeySource {
   public:
    platform::HostAnswer poll(std::vector<Key>& out) override {
      ++polls;
      if (typed.load()) out.push_back({'k', true});
      return platform::input_goes_on(true);
    }
    platform::HostAnswer wait(std::vector<Key>&) override { return platform::input_goes_on(false); }
    std::atomic<bool> typed{false};
    int polls = 0;
  } host;
  platform::Keyboard kb;
  kb.reset({}, &host);
  for (int i = 0; i < 100000; ++i) ASSERT_FALSE(kb.ready());
  const int asked = host.polls;
  host.typed = true;
  const auto typed_at = std::chrono::steady_clock::now();
  while (!kb.ready()) ASSERT_LT(std::chrono::steady_clock::now() - typed_at, std::chrono::seconds(5)) << "never seen";
  EXPECT_GT(host.polls, asked);
  EXPECT_EQ(kb.read().byte, 'k');
}

TEST(Keyboard, AfterAKeyIsTakenTheNextStatusAsksAtOnce) {
  // Status finds nothing, a read waits for a key, and another key is typed
  // meanwhile: the next status sees it at once, not after a count of "no key"
  // answers.
  class TypedAhead : public platform::KeySource {
   public:
    platform::HostAnswer poll(std::vector<Key>& out) override {
      if (waited) out.push_back({'b', true});
      return platform::input_goes_on(true);
    }
    platform::HostAnswer wait(std::vector<Key>& out) override {
      waited = true;
      out.push_back({'a', true});
      return platform::input_goes_on(true);
    }
    bool waited = false;
  } host;
  platform::Keyboard kb;
  kb.reset({}, &host);
  EXPECT_FALSE(kb.ready());
  EXPECT_EQ(kb.read().byte, 'a');
  EXPECT_TRUE(kb.ready());
  EXPECT_EQ(kb.read().byte, 'b');
}

TEST(Machine, APacedKeyboardSleepsBetweenAnswersAndGivesTheScreenItsTurns) {
  // 10 answers a second: the first at once, each later one a tenth of a
  // second after the one before, slept through (little processor time) in
  // pieces of at most 10 ms, each followed by the front end's turn.
  class Turns : public platform::Screen {
   public:
    void console_output(std::string_view) override {}
    platform::HostAnswer turn(const platform::Machine&) override { ++turns; return {}; }
    int turns = 0;
  } screen;
  platform::MachineConfig config;
  config.pace = 10;
  platform::Machine m(config, nullptr, &screen);
  const auto cpu_now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_now();
  m.run([] {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(platform::dos_input_status(), 0x00);
    return 0;
  });
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  EXPECT_GE(wall.count(), 0.3);
  // 30 pieces of 10 ms, fewer only where the system oversleeps a piece.
  EXPECT_GE(screen.turns, 15);
  EXPECT_LT(cpu_now() - cpu_start, 0.5 * wall.count()) << "the keyboard spins instead of sleeping";
}

TEST(Keyboard, AFastPaceStillCountsEveryAnswer) {
  // 20,000 a second: slices of 20 answers a millisecond; 2,001 answers take
  // at least a tenth of a second, and the script's pause still ends exactly.
  platform::Keyboard kb;
  kb.reset(script("\\p{2000}z"), nullptr);
  kb.set_pace(20000);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) ASSERT_FALSE(kb.ready()) << i;
  EXPECT_TRUE(kb.ready());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
}

TEST(Keyboard, APaceHoldsWhenTheHostsSleepsWakeLate) {
  // A page's timers wake some milliseconds late: a host whose sleeps last
  // four times what was asked. At 10,000 a second (slices of 10 answers a
  // millisecond), 3,000 answers still take about 0.3 s, not four times that.
  class LateSleeps : public platform::KeySource {
   public:
    platform::HostAnswer poll(std::vector<Key>&) override { return {}; }
    platform::HostAnswer wait(std::vector<Key>&) override { return platform::input_goes_on(false); }
    platform::HostAnswer pause(std::chrono::steady_clock::duration d) override {
      std::this_thread::sleep_for(4 * d);
      return {};
    }
  } host;
  platform::Keyboard kb;
  kb.reset({}, &host);
  kb.set_pace(10000);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) kb.ready();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  EXPECT_GE(wall.count(), 0.29);
  EXPECT_LT(wall.count(), 0.4) << "the late wakes add up";
}

TEST(Dos, InputStatusTwiceLeavesTheKeyForTheRead) {
  platform::Machine m({script("q"), {}}, nullptr, nullptr);
  m.run([] {
    EXPECT_EQ(platform::dos_input_status(), 0xFF);
    EXPECT_EQ(platform::dos_input_status(), 0xFF);
    EXPECT_EQ(platform::dos_read_key(), 'q');
    EXPECT_EQ(platform::dos_input_status(), 0x00);
    EXPECT_EQ(platform::dos_read_key(), platform::kCtrlZ);
    return 0;
  });
}

TEST(Dos, ExitEndsTheFlowFromAnyDepthWithItsStatus) {
  platform::Machine m({}, nullptr, nullptr);
  bool after = false;
  const int status = m.run([&] {
    [] { platform::dos_exit(7); }();
    after = true;
    return 0;
  });
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(after);
}

}  // namespace
