// SPDX-License-Identifier: MIT
// The window front end over a table of window functions of the test's own:
// what it presents and when, the keys it hands on, how the run ends, F12.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/captures/capturing_front_end.h"
#include "host/captures/png.h"
#include "host/captures/record.h"
#include "host/explore/explore.h"
#include "host/run/options.h"
#include "host/run/run_loop.h"
#include "host/window/window_front_end.h"
#include "platform/dos/dos.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "tests/programs/gif_play.h"

namespace {

// What the window was asked to do, and the events it has to give.
struct FakeWindow {
  z100_window_open_args args{};
  std::string args_title;
  int presents = 0;
  std::vector<std::chrono::steady_clock::time_point> present_times;
  uint32_t width = 0, height = 0, aspect_x = 0, aspect_y = 0;
  std::vector<uint8_t> first_row;
  std::vector<std::string> titles;
  std::deque<z100_window_events> events;
  int looks = 0;
  bool starved = false;  // looked at events when the test had queued none
  bool closed = false;
  std::vector<host::Band> bands;  // every set_band
};
FakeWindow* g_fake = nullptr;

z100_window* fake_handle() { return reinterpret_cast<z100_window*>(g_fake); }

const z100_window_api kFake = {
    Z100_WINDOW_ABI_VERSION,
    [](const z100_window_open_args* a, char*, size_t) {
      g_fake->args = *a;
      g_fake->args_title = a->title;
      return fake_handle();
    },
    [](z100_window*, const uint8_t* index, uint32_t w, uint32_t h, uint32_t ax, uint32_t ay, const uint8_t*,
       uint32_t) {
      ++g_fake->presents;
      g_fake->present_times.push_back(std::chrono::steady_clock::now());
      g_fake->width = w;
      g_fake->height = h;
      g_fake->aspect_x = ax;
      g_fake->aspect_y = ay;
      g_fake->first_row.assign(index, index + w);
    },
    [](z100_window*, int32_t timeout_ms, z100_window_events* out) {
      ++g_fake->looks;
      *out = {};
      if (!g_fake->events.empty()) {
        *out = g_fake->events.front();
        g_fake->events.pop_front();
      } else if (timeout_ms > 0) {
        g_fake->starved = true;  // a wait with nothing to come: end it as a close would
        out->flags = Z100_WINDOW_CLOSED | Z100_WINDOW_KEY_PRESSED;
      }
    },
    [](z100_window*, const char* title) { g_fake->titles.push_back(title); },
    [](z100_window*) { g_fake->closed = true; },
    [](z100_window*, int32_t x, int32_t y, uint32_t w, uint32_t h) {
      g_fake->bands.push_back({x, y, int(w), int(h)});
    },
};

z100_window_events keys(std::initializer_list<uint8_t> bytes, uint32_t flags = 0, uint32_t screenshots = 0) {
  z100_window_events e{};
  for (const uint8_t b : bytes) e.keys[e.key_count++] = b;
  e.flags = flags;
  e.screenshots = screenshots;
  return e;
}

class WindowFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override { g_fake = &fake_; }
  void TearDown() override { g_fake = nullptr; }

  std::unique_ptr<host::FrontEnd> start(host::WindowSettings settings = {"prog", false, 0, ""}) {
    auto front = host::make_window_front_end(settings, &kFake);
    std::string error;
    EXPECT_TRUE(front->start(error)) << error;
    return front;
  }

  FakeWindow fake_;
};

TEST_F(WindowFrontEnd, TheWindowOpensAtThePowerUpScreensSizeAndShape) {
  const struct {
    bool square;
    unsigned scale;
    uint32_t aspect_x, aspect_y;
  } cases[] = {{false, 0, 9, 20}, {true, 3, 1, 1}};
  for (const auto& c : cases) {
    auto front = start({"mandelbrot-direct", c.square, c.scale, ""});
    EXPECT_EQ(fake_.args_title, "mandelbrot-direct");
    EXPECT_EQ(fake_.args.frame_width, 640u);
    EXPECT_EQ(fake_.args.frame_height, 216u);  // 24 rows of 9 lines
    EXPECT_EQ(fake_.args.aspect_x, c.aspect_x);
    EXPECT_EQ(fake_.args.aspect_y, c.aspect_y);
    EXPECT_EQ(fake_.args.scale, c.scale);
    front->stop();
    EXPECT_TRUE(fake_.closed);
  }
}

TEST_F(WindowFrontEnd, PresentsOnlyAChangedFrameAndAtMostSixtyTimesASecond) {
  auto front = start();
  platform::Machine m({}, front.get(), front.get());
  front->turn(m);
  EXPECT_EQ(fake_.presents, 1);
  EXPECT_EQ(fake_.width, 640u);
  EXPECT_EQ(fake_.aspect_y, 20u);

  // Turns for 50 ms with nothing changed: nothing presented.
  const auto idle = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - idle < std::chrono::milliseconds(50)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    front->turn(m);
  }
  EXPECT_EQ(fake_.presents, 1);

  // A change is presented at a later turn; one just after a present waits
  // 1/60 s at least: turns every half millisecond present 60 times a second.
  const auto turn_until_presented = [&](int presents) {
    const auto changed = std::chrono::steady_clock::now();
    while (fake_.presents < presents && std::chrono::steady_clock::now() - changed < std::chrono::seconds(5)) {
      front->turn(m);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(fake_.presents, presents);
  };
  m.video.plane(platform::kGreen)[0] = 0x80;  // the first pixel turns green
  turn_until_presented(2);
  EXPECT_EQ(fake_.first_row[0], 4);
  m.video.plane(platform::kBlue)[0] = 0x80;  // and at once cyan
  turn_until_presented(3);
  EXPECT_EQ(fake_.first_row[0], 5);
  EXPECT_GE(fake_.present_times.at(2) - fake_.present_times.at(1), std::chrono::microseconds(16'600));

  // A wait shows the latest frame at once, however soon after the last present.
  m.video.plane(platform::kRed)[0] = 0x80;
  fake_.events.push_back(keys({'a'}));
  std::vector<platform::Key> got;
  EXPECT_EQ(front->wait(got).kind, platform::HostAnswer::kGoOn);
  EXPECT_EQ(fake_.presents, 4);
  EXPECT_EQ(fake_.first_row[0], 7);
  fake_.events.push_back(keys({'b'}));
  EXPECT_EQ(front->wait(got).kind, platform::HostAnswer::kGoOn);
  EXPECT_EQ(fake_.presents, 4);  // unchanged since
  EXPECT_FALSE(fake_.starved);
}

TEST_F(WindowFrontEnd, SquarePixelsArePresentedSquare) {
  auto front = start({"prog", true, 2, ""});
  platform::Machine m({}, front.get(), front.get());
  front->turn(m);
  EXPECT_EQ(fake_.aspect_x, 1u);
  EXPECT_EQ(fake_.aspect_y, 1u);
}

TEST_F(WindowFrontEnd, WindowKeysAreTypedKeysAndAWaitBlocksUntilOneComes) {
  auto front = start();
  std::vector<platform::Key> got;
  EXPECT_EQ(front->poll(got).kind, platform::HostAnswer::kGoOn);
  EXPECT_TRUE(got.empty());
  fake_.events.push_back(keys({}));  // a wait's timeout with nothing typed
  fake_.events.push_back(keys({0x00, 0x48, 'a'}));
  EXPECT_EQ(front->wait(got).kind, platform::HostAnswer::kGoOn);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].byte, 0x00);
  EXPECT_EQ(got[1].byte, 0x48);
  EXPECT_EQ(got[2].byte, 'a');
  for (const auto& k : got) EXPECT_TRUE(k.typed);
  EXPECT_FALSE(fake_.starved);
}

TEST_F(WindowFrontEnd, ClosingTheWindowOrCtrlCInterruptsTheRun) {
  for (const uint32_t flag : {uint32_t(Z100_WINDOW_CLOSED), uint32_t(Z100_WINDOW_INTERRUPT)}) {
    auto front = start();
    std::vector<platform::Key> got;
    fake_.events.push_back(keys({'a'}, flag));
    EXPECT_EQ(front->poll(got).kind, platform::HostAnswer::kInterrupt);
    fake_.events.push_back(keys({}, flag));
    EXPECT_EQ(front->wait(got).kind, platform::HostAnswer::kInterrupt);
  }
}

// A window gone (another program destroyed it, its server refused a
// request) ends the run at once whenever the module says so, while the
// program runs or on its last screen, and the front end keeps the module's
// line for the process's end.
TEST_F(WindowFrontEnd, AWindowLostEndsTheRunAndSaysWhy) {
  z100_window_events gone = keys({'a'}, Z100_WINDOW_LOST);
  std::snprintf(gone.lost, sizeof gone.lost, "lost the window on the display server :5: another program destroyed it");
  {
    auto front = start();
    EXPECT_EQ(front->lost(), "");
    std::vector<platform::Key> got;
    fake_.events.push_back(gone);
    EXPECT_EQ(front->poll(got).kind, platform::HostAnswer::kInterrupt);
    EXPECT_TRUE(got.empty()) << "a key of a window gone was typed";
    EXPECT_EQ(front->lost(), "lost the window on the display server :5: another program destroyed it");
  }
  fake_ = {};
  auto front = start();
  platform::Machine m({}, front.get(), front.get());
  fake_.events.push_back(keys({}));
  fake_.events.push_back(gone);
  fake_.events.push_back(keys({'r'}, Z100_WINDOW_KEY_PRESSED));  // never looked at
  EXPECT_EQ(front->finished(m, 0).kind, platform::HostAnswer::kInterrupt);
  EXPECT_EQ(fake_.looks, 2);
  EXPECT_EQ(front->lost(), "lost the window on the display server :5: another program destroyed it");
}

// The last screen's title gives the status the process ends with: 1 for a
// run that would end with 0 when a capture could not be written.
TEST_F(WindowFrontEnd, TheLastScreensStatusIsTheProcesss) {
  char tmpl[] = "/tmp/z100-window-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  for (const bool fails : {false, true}) {
    fake_ = {};
    host::Options options;
    options.screenshot = std::string(tmpl) + (fails ? "/missing/shot.png" : "/shot.png");
    const host::ProgramInfo info{"prog", "a test"};
    auto front = host::with_captures(host::make_window_front_end({"prog", false, 0, ""}, &kFake), options, info);
    std::string error;
    ASSERT_TRUE(front->start(error)) << error;
    const host::LoopEnd end = host::run_loop(*front, options, [] {
      platform::plane_write(platform::kGreenSegment, 0, 0xFF);
      return 0;
    });
    front->stop();
    EXPECT_EQ(host::process_status(end.status, *front), fails ? 1 : 0);
    EXPECT_NE(std::find(fake_.titles.begin(), fake_.titles.end(),
                        fails ? "prog ended (status 1)" : "prog ended (status 0)"),
              fake_.titles.end());
  }
  std::filesystem::remove_all(tmpl);
}

TEST_F(WindowFrontEnd, AfterTheEndTheWindowStaysUntilAKeyOrClose) {
  for (const uint32_t last : {uint32_t(Z100_WINDOW_KEY_PRESSED), uint32_t(Z100_WINDOW_CLOSED)}) {
    fake_ = {};
    auto front = start();
    platform::Machine m({}, front.get(), front.get());
    fake_.events.push_back(keys({'p'}, Z100_WINDOW_KEY_PRESSED));  // pressed before the end
    fake_.events.push_back(keys({}));                 // a wait's timeout
    fake_.events.push_back(keys({'q'}, last));        // the key (or close) that ends it
    fake_.events.push_back(keys({'r'}, Z100_WINDOW_KEY_PRESSED));  // never looked at
    EXPECT_EQ(front->finished(m, 7).kind, platform::HostAnswer::kGoOn);  // no interrupt, even for a close
    EXPECT_EQ(fake_.looks, 3);
    EXPECT_EQ(fake_.presents, 1);  // the final screen
    ASSERT_FALSE(fake_.titles.empty());
    EXPECT_EQ(fake_.titles.back(), "prog ended (status 7)");
  }
}

TEST_F(WindowFrontEnd, AWindowClosedAsTheProgramEndsIsNotWaitedOn) {
  auto front = start();
  platform::Machine m({}, front.get(), front.get());
  fake_.events.push_back(keys({}, Z100_WINDOW_CLOSED));
  front->finished(m, 0);
  EXPECT_EQ(fake_.looks, 1);
  EXPECT_FALSE(fake_.starved);
}

// An explorer's picture in the power-up frame, 640 x 216: the band's
// corner and width are its region.
const host::PictureDescription kPicture = {
    .frame_width = 640,
    .frame_height = 216,
    .side_top = 0,
    .side_columns = 640,
    .side_lines = 216,
    .region = [](host::PlaneRegion& out) {
      out = {-2, -1.25, 2.9};
      return true;
    },
    .point = [](const host::PlaneRegion&, int x, int y, double& a, double& b) { a = x, b = y; },
    .band = [](const host::PlaneRegion&, int x, int y, int width, int) {
      return host::PlaneRegion{double(x), double(y), double(width)};
    },
    .answerable = [](const host::PlaneRegion&) { return true; },
    .answer = [](double v) { return std::to_string(int(v)); },
    .keys = [](const host::PlaneRegion& r) {
      return "x" + std::to_string(int(r.ACORNER)) + "\\r" + std::to_string(int(r.BCORNER)) + "\\r" +
             std::to_string(int(r.SIDE)) + "\\rx";
    },
};

z100_window_events pointer(std::initializer_list<z100_window_pointer> events) {
  z100_window_events e{};
  for (const z100_window_pointer& p : events) e.pointer[e.pointer_count++] = p;
  return e;
}

TEST_F(WindowFrontEnd, ADragOverAnExplorersPictureRunsItAgainWithTheBandsAnswers) {
  auto front = start({"prog", false, 0, "", &kPicture});
  platform::Machine m({}, front.get(), front.get());
  std::vector<platform::ScriptItem> asked;
  std::string title_at_rerun;
  m.run([&] {
    m.video.write(platform::kBlueSegment, 0, 0);  // a program has drawn: a picture is on show
    front->turn(m);
    fake_.events.push_back(pointer({{Z100_POINTER_PRESS, 0, 100.5, 20.5}, {Z100_POINTER_MOVE, 0, 260, 60}}));
    fake_.events.push_back(pointer({{Z100_POINTER_RELEASE, 0, 260, 60}}));
    std::vector<platform::Key> got;
    platform::HostAnswer again = front->wait(got);
    EXPECT_EQ(again.kind, platform::HostAnswer::kRerun) << "the drag did not end the run";
    asked = again.keys;
    if (!fake_.titles.empty()) title_at_rerun = fake_.titles.back();
    return 0;
  });
  std::vector<platform::ScriptItem> expected;
  std::string error;
  ASSERT_TRUE(platform::parse_key_script("x100\\r20\\r160\\rx", expected, error));
  ASSERT_EQ(asked.size(), expected.size());
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].byte, expected[i].byte);
  // The band outlined while dragged (160 x 54, the frame's shape), then taken away.
  ASSERT_GE(fake_.bands.size(), 2u);
  EXPECT_EQ(fake_.bands[0], (host::Band{100, 20, 160, 54}));
  EXPECT_EQ(fake_.bands.back(), host::Band{});
  // The title said the region and the point under the pointer, then the
  // program's name alone for the new run.
  ASSERT_GE(fake_.titles.size(), 2u);
  EXPECT_EQ(fake_.titles[0], "prog  ACORNER -2  BCORNER -1  SIDE 2");
  EXPECT_NE(std::find(fake_.titles.begin(), fake_.titles.end(),
                      "prog  ACORNER -2  BCORNER -1  SIDE 2  a = 260.0000  b = 60.0000"),
            fake_.titles.end());
  EXPECT_EQ(title_at_rerun, "prog");
}

class Screenshots : public WindowFrontEnd {
 protected:
  void SetUp() override {
    WindowFrontEnd::SetUp();
    char tmpl[] = "/tmp/z100-window-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    WindowFrontEnd::TearDown();
  }
  std::string read(const std::string& name) {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::string dir_;
};

TEST_F(Screenshots, F12SavesNumberedPngsThatNeverOverwrite) {
  std::ofstream(dir_ + "/z100-0002.png") << "keep";
  auto front = start({"prog", false, 0, dir_});
  platform::Machine m({}, front.get(), front.get());
  front->turn(m);
  fake_.events.push_back(keys({}, 0, 2));  // F12 twice in one look
  std::vector<platform::Key> got;
  front->poll(got);
  EXPECT_EQ(read("z100-0001.png").substr(1, 3), "PNG");
  EXPECT_EQ(read("z100-0002.png"), "keep");
  EXPECT_EQ(read("z100-0003.png").substr(1, 3), "PNG");
  ASSERT_EQ(fake_.titles.size(), 2u);
  EXPECT_EQ(fake_.titles[0], "prog - saved " + dir_ + "/z100-0001.png");
  EXPECT_EQ(fake_.titles[1], "prog - saved " + dir_ + "/z100-0003.png");

  // After the end, F12 still saves, and the title keeps saying how it ended.
  fake_.events.push_back(keys({}));  // nothing pending at the end
  fake_.events.push_back(keys({}, 0, 1));
  fake_.events.push_back(keys({'x'}, Z100_WINDOW_KEY_PRESSED));
  front->finished(m, 0);
  EXPECT_EQ(read("z100-0004.png").substr(1, 3), "PNG");
  EXPECT_EQ(fake_.titles.back(), "prog ended (status 0) - saved " + dir_ + "/z100-0004.png");
}

TEST_F(Screenshots, NamesAndTheirNumbering) {
  EXPECT_EQ(host::screenshot_name(1), "z100-0001.png");
  EXPECT_EQ(host::screenshot_name(9999), "z100-9999.png");
  EXPECT_EQ(host::screenshot_name(12345), "z100-12345.png");

  platform::Machine m({}, nullptr, nullptr);
  platform::Frame frame;
  platform::render_frame(m, frame);
  unsigned next = 1;
  std::string path, error;
  std::ofstream(dir_ + "/z100-0001.png") << "x";
  // A name taken by a link, even one to nothing, is passed over as it stands.
  std::filesystem::create_symlink(dir_ + "/victim", dir_ + "/z100-0002.png");
  ASSERT_TRUE(host::write_numbered_png(frame, dir_ + "/", next, path, error)) << error;
  EXPECT_EQ(path, dir_ + "/z100-0003.png");
  EXPECT_EQ(next, 4u);
  EXPECT_EQ(read("z100-0003.png").substr(1, 3), "PNG");
  EXPECT_EQ(read("z100-0001.png"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/victim"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 3);

  // A folder that is not there: a message, nothing taken.
  next = 1;
  path.clear();
  EXPECT_FALSE(host::write_numbered_png(frame, dir_ + "/missing", next, path, error));
  EXPECT_NE(error.find("missing/z100-0001.png"), std::string::npos) << error;
  EXPECT_EQ(next, 1u);
  EXPECT_TRUE(path.empty());
}

// A picture drawn row by row, green, the host asked about every 0.2 ms:
// the rows drawn when the run was ended.
int g_rows_drawn = 0;
void draw_rows(int from, int to) {
  for (int y = from; y < to; ++y)
    for (uint16_t x = 0; x < 80; ++x) platform::plane_write(platform::kGreenSegment, uint16_t(y * 128 + x), 0xFF);
}
int drawing_rows() {
  g_rows_drawn = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (g_rows_drawn < 216) {
      draw_rows(g_rows_drawn, g_rows_drawn + 1);
      ++g_rows_drawn;
    }
    const auto row_done = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < row_done) platform::dos_input_status();
  }
  return 0;
}

TEST_F(Screenshots, ARecordingEndedByAnInterruptMidPictureIsSavedWholeOnceItsMachineIsGone) {
  // Shift+F12 at the first look, Ctrl-C four looks later, as the program
  // draws: the run ends with 130, its machine goes with the run loop's end,
  // and the window is stopped after, as a program's main does it. The
  // recording ends as the run does, with the screen the run left: a whole
  // GIF whose last frame is the rows drawn. The --record of the same run,
  // taken at the capture moment, which never came, is not written at all.
  z100_window_events record{};
  record.recordings = 1;
  fake_.events.push_back(record);
  for (int i = 0; i < 4; ++i) fake_.events.push_back(keys({}));
  fake_.events.push_back(keys({}, Z100_WINDOW_INTERRUPT));
  host::Options options;
  options.record = dir_ + "/whole-run.gif";
  const host::ProgramInfo info{"prog", "a test"};
  auto front = host::with_captures(host::make_window_front_end({"prog", false, 0, dir_}, &kFake), options, info);
  std::string error;
  ASSERT_TRUE(front->start(error)) << error;
  const host::LoopEnd end = host::run_loop(*front, options, drawing_rows);
  front->stop();
  EXPECT_TRUE(end.interrupted);
  EXPECT_EQ(end.status, platform::kInterruptedStatus);
  ASSERT_GT(g_rows_drawn, 0);
  ASSERT_LT(g_rows_drawn, 216) << "the picture was done before the interrupt";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/whole-run.gif"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1)
      << "a file beside the recording";
  ASSERT_FALSE(fake_.titles.empty());
  EXPECT_EQ(fake_.titles.back(), "prog - saved " + dir_ + "/z100-0001.gif");

  programs::Played played;
  ASSERT_TRUE(programs::play_gif(dir_ + "/z100-0001.gif", played)) << "not a whole GIF";
  EXPECT_TRUE(played.first_whole);
  ASSERT_GE(played.frames.size(), 2u);
  // The last frame: the rows drawn, as a recording of that screen shows them.
  platform::Machine ref({}, nullptr, nullptr);
  ref.run([] {
    draw_rows(0, g_rows_drawn);
    return 0;
  });
  platform::Frame frame;
  platform::render_frame(ref, frame);
  host::Recorder last(8);
  last.take(frame);
  ASSERT_TRUE(host::write_gif(last, dir_ + "/last.gif", "", error)) << error;
  programs::Played expected;
  ASSERT_TRUE(programs::play_gif(dir_ + "/last.gif", expected));
  EXPECT_TRUE(played.frames.back() == expected.frames.back()) << "the last frame is not the screen the run left";
  EXPECT_FALSE(played.frames.front() == played.frames.back()) << "no drawing recorded";
}

TEST_F(Screenshots, AScreenshotThatCannotBeSavedSaysSoInTheTitle) {
  auto front = start({"prog", false, 0, dir_ + "/missing"});
  platform::Machine m({}, front.get(), front.get());
  front->turn(m);
  fake_.events.push_back(keys({}, 0, 1));
  std::vector<platform::Key> got;
  testing::internal::CaptureStderr();
  front->poll(got);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot write " + dir_ + "/missing/z100-0001.png"), std::string::npos) << err;
  ASSERT_EQ(fake_.titles.size(), 1u);
  EXPECT_EQ(fake_.titles[0], "prog - screenshot not saved");
}

}  // namespace
