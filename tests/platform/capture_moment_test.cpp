// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/dos/runtime.h"
#include "tests/support/recording_screen.h"

namespace {

std::vector<platform::ScriptItem> script(const char* text) {
  std::vector<platform::ScriptItem> items;
  std::string error;
  EXPECT_TRUE(platform::parse_key_script(text, items, error)) << error;
  return items;
}

// What the planes held when the capture was taken: the first byte of C000h.
class FirstByteScreen : public testing_support::RecordingScreen {
 public:
  void capture(const platform::Machine& m) override {
    RecordingScreen::capture(m);
    first_byte = m.video.plane(platform::kBlue)[0];
  }
  int first_byte = -1;
};

TEST(CaptureMoment, NoCaptureBeforeTheProgramHasDrawn) {
  FirstByteScreen screen;
  platform::Machine m({script("ab"), {}}, nullptr, &screen);
  m.run([] {
    platform::rt_getch();
    platform::rt_printf("\033E");  // the console clears: nothing drawn yet
    platform::dos_read_key();
    EXPECT_EQ(platform::dos_read_key(), platform::kCtrlZ);  // end of input: a wait
    return 0;
  });
  EXPECT_EQ(screen.captures, 1);  // only at exit
}

TEST(CaptureMoment, FirstWaitAfterDrawing) {
  FirstByteScreen screen;
  platform::Machine m({}, nullptr, &screen);
  m.run([] {
    platform::plane_write(0xC000, 0, 0x11);
    platform::dos_read_key();  // nothing queued: the program waits here
    platform::plane_write(0xC000, 0, 0x22);
    return 0;
  });
  EXPECT_EQ(screen.captures, 1);
  EXPECT_EQ(screen.first_byte, 0x11);
}

TEST(CaptureMoment, AKeyAlreadyWaitingIsNoWait) {
  // A key read mid-picture after the status said one is waiting does not take
  // the capture; the console's clear later does, before it acts.
  FirstByteScreen screen;
  platform::Machine m({script("k"), {}}, nullptr, &screen);
  m.run([] {
    platform::plane_write(0xC000, 0, 0x11);
    EXPECT_EQ(platform::dos_input_status(), 0xFF);
    platform::dos_read_key();
    platform::plane_write(0xC000, 0, 0x22);
    platform::rt_printf("\033z");
    return 0;
  });
  EXPECT_EQ(screen.captures, 1);
  EXPECT_EQ(screen.first_byte, 0x22);
}

TEST(CaptureMoment, ExitWhenNothingElseCame) {
  FirstByteScreen screen;
  platform::Machine m({}, nullptr, &screen);
  EXPECT_EQ(m.run([]() -> int {
    platform::plane_write(0xC000, 0, 0x33);
    platform::dos_exit(3);
  }), 3);
  EXPECT_EQ(screen.captures, 1);
  EXPECT_EQ(screen.first_byte, 0x33);
}

}  // namespace
