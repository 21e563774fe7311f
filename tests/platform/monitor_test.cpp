// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos/dos.h"
#include "platform/frame.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "tests/platform/adapters.h"
#include "tests/support/recording_screen.h"

namespace {

using adapters::on_fresh_machine;
using adapters::set_mode;
using platform::ibm::Display;

// The steps share one machine and run in table order, so a row's expected display depends on the
// rows above it. Colour select alone expects kEga because the EGA was shown just before and that
// write does not move the monitor. Moving or inserting a row can change what later rows should
// expect.
TEST(Monitor, ShowsTheDisplayLastSwitchedOnOrSetToAMode) {
  const struct {
    const char* step;
    std::function<void()> act;
    Display shown;
  } steps[] = {
      {"power-up", [] {}, Display::kZ100},
      {"CGA graphics, video off", [] { platform::port_out(0x3D8, 0x02); }, Display::kCga},
      {"400-line on", [] { platform::port_out(0x3DF, 0x16); }, Display::kCga400},
      {"400-line off", [] { platform::port_out(0x3DF, 0x00); }, Display::kCga},
      {"EGA miscellaneous output", [] { platform::port_out(0x3C2, 0xB7); }, Display::kEga},
      {"CGA colour select alone", [] { platform::port_out(0x3D9, 0x30); }, Display::kEga},
      {"CGA mode control", [] { platform::port_out(0x3D8, 0x1E); }, Display::kCga},
      {"CGA text: back to the Z-100", [] { platform::port_out(0x3D8, 0x29); }, Display::kZ100},
      {"BIOS mode 10h", [] { set_mode(0x10); }, Display::kEga},
      {"Z-100 CRT controller alone", [] {
         // Register 9 is selected at port DC and 15 goes to it through DD. The EGA from the step
         // before stays shown, so programming the controller does not bring the Z-100 back; the
         // video control write in the next step does.
         platform::port_out(0xDC, 9);
         platform::port_out(0xDD, 15);
       }, Display::kEga},
      {"Z-100 video control", [] { platform::port_out(0xD8, 0x78); }, Display::kZ100},
      {"BIOS mode 10h again", [] { set_mode(0x10); }, Display::kEga},
      {"BIOS mode 4", [] { set_mode(0x04); }, Display::kCga},
      {"BIOS mode 3", [] { set_mode(0x03); }, Display::kZ100},
      {"BIOS mode 0Eh", [] { set_mode(0x0E); }, Display::kEga},
      {"BIOS mode 1", [] { set_mode(0x01); }, Display::kZ100},
  };
  on_fresh_machine([&](platform::Machine& m) {
    for (const auto& s : steps) {
      s.act();
      EXPECT_EQ(m.shown(), s.shown) << s.step;
    }
  });
}

// Records, at each capture, the display shown and its first byte of memory.
class ShownScreen : public testing_support::RecordingScreen {
 public:
  // The base class counts the capture; the display and byte are then read during the call, while
  // the machine still holds the picture. Reading them after the run would give the state the
  // leaving step left behind.
  void capture(const platform::Machine& m) override {
    RecordingScreen::capture(m);
    shown = m.shown();
    first = platform::shown_memory(m).at(0);
  }
  Display shown = Display::kZ100;
  // No byte of memory equals -1, so a capture that never came cannot pass for one that read 0.
  int first = -1;
};

// Drawing alone must give no capture, leaving must give exactly one, and the end of the run must
// not add a second. The display and first byte then show that the capture came before the switch
// took effect.
TEST(Monitor, ADrawnPictureIsCapturedBeforeItLeavesTheScreen) {
  const struct {
    const char* name;
    std::function<void()> draw, leave;
    Display shown;
    int first;  // the shown memory's first byte at the capture
  } cases[] = {
      {"CGA closed to text",
       [] {
         platform::port_out(0x3D8, 0x0A);
         platform::mem_write(0xB800, 0, 0x11);
       },
       [] { platform::port_out(0x3D8, 0x21); }, Display::kCga, 0x11},
      {"EGA closed by the BIOS",
       [] {
         // Function 0Ch draws a dot of colour 1 at column 7, row 0. The leftmost pixel is bit 7,
         // so column 7 is bit 0 of the first byte, and colour 1 sets only plane 0, which comes
         // first in the dump: 0x01.
         set_mode(0x10);
         platform::BiosRegs dot{0x0C, 0x01, 0, 0, 7, 0};
         platform::bios_video(dot);
       },
       [] { set_mode(0x03); }, Display::kEga, 0x01},
      {"CGA set to a mode again, which clears it",
       [] {
         // Drawing and leaving set the same mode, so the display does not change and only the byte
         // tells the order: 0x11 if captured before the clear, 0 if after.
         set_mode(0x04);
         platform::mem_write(0xB800, 0, 0x11);
       },
       [] { set_mode(0x04); }, Display::kCga, 0x11},
      {"Z-100 picture, then the EGA",
       [] { platform::plane_write(0xC000, 0, 0x11); }, [] { platform::port_out(0x3C2, 0xB7); }, Display::kZ100, 0x11},
      // The CGA and its 400-line adapter are two displays: each turn between
      // them captures the one shown before it.
      {"400-line adapter closed: the CGA to text, then its extension off",
       [] {
         platform::port_out(0x3D8, 0x2B);
         platform::port_out(0x3DF, 0x16);
         platform::mem_write(0xB000, 0, 0x44);
       },
       [] {
         // Two port writes close this picture, yet they must give one capture between them, and it
         // must still be of the 400-line adapter's memory.
         platform::port_out(0x3D8, 0x21);
         platform::port_out(0x3DF, 0x00);
       },
       Display::kCga400, 0x44},
      {"400-line adapter switched off, the CGA still in graphics",
       [] {
         platform::port_out(0x3D8, 0x2B);
         platform::port_out(0x3DF, 0x16);
         platform::mem_write(0xB000, 0, 0x44);
       },
       [] { platform::port_out(0x3DF, 0x00); }, Display::kCga400, 0x44},
      {"CGA picture, then the 400-line adapter switched on",
       [] {
         platform::port_out(0x3D8, 0x0A);
         platform::mem_write(0xB800, 0, 0x11);
       },
       [] { platform::port_out(0x3DF, 0x16); }, Display::kCga, 0x11},
  };
  for (const auto& c : cases) {
    // A new screen and machine for each case start the capture count at zero, so no case sees a
    // picture left by another.
    ShownScreen screen;
    platform::Machine m({}, nullptr, &screen);
    m.run([&] {
      c.draw();
      EXPECT_EQ(screen.captures, 0) << c.name;
      c.leave();
      EXPECT_EQ(screen.captures, 1) << c.name;
      return 0;
    });
    EXPECT_EQ(screen.captures, 1) << c.name;
    EXPECT_EQ(screen.shown, c.shown) << c.name;
    EXPECT_EQ(screen.first, c.first) << c.name;  // the picture, not the cleared screen
  }
}

TEST(Monitor, AKeyWaitAfterDrawingOnAnAdapterIsTheCaptureMoment) {
  ShownScreen screen;
  platform::Machine m({}, nullptr, &screen);
  m.run([&] {
    // Setting a mode from power-up leaves nothing worth keeping, so the count must still be 0
    // before the write.
    set_mode(0x04);  // nothing drawn yet: no capture on the way
    EXPECT_EQ(screen.captures, 0);
    platform::mem_write(0xB800, 0, 0x22);
    // With no script and no key source the read finds the input ended and returns at once, so the
    // test cannot hang here; the capture has to come from the wait itself.
    platform::dos_read_key();
    EXPECT_EQ(screen.captures, 1);
    return 0;
  });
  EXPECT_EQ(screen.shown, Display::kCga);
  EXPECT_EQ(screen.first, 0x22);
}

// Every display of the table, shown: its memory is the dump (byte 1 of each
// adapter's memory marked, only the shown one's marks in the dump, at the
// places the dump's layout gives them), and its frame is the display's.
TEST(Monitor, EachDisplayShownIsDumpedAndRenderedAsItself) {
  for (const platform::DisplayRow& row : platform::kDisplays) {
    on_fresh_machine([&](platform::Machine& m) {
      adapters::show_display(row.display);
      ASSERT_EQ(m.shown(), row.display) << row.name;
      // All the adapters are marked with different values, whichever is shown, so a dump taken
      // from the wrong memory shows a foreign byte. These writes go straight to the devices, not
      // through the processor's memory path.
      m.video.plane(platform::kRed)[1] = 0x21;
      m.cga.memory()[1] = 0x31;
      m.cga400.memory()[1] = 0x41;
      for (unsigned p = 0; p < 4; ++p) m.ega.set_plane_byte(p, 1, uint8_t(0x50 + p));
      std::size_t size = 0;
      unsigned width = 0, height = 0;
      std::vector<std::pair<std::size_t, uint8_t>> marks;
      switch (row.display) {
        // Three planes of 65536 bytes follow one another. The red mark is expected at 65537, byte
        // 1 of the second plane, which fixes red's place in the dump.
        case Display::kZ100: size = 3 * 65536, width = 640, height = 216, marks = {{65536 + 1, 0x21}}; break;
        case Display::kCga: size = 16384, width = 640, height = 200, marks = {{1, 0x31}}; break;
        case Display::kCga400: size = 65536, width = 640, height = 400, marks = {{1, 0x41}}; break;
        case Display::kEga:
          // The four planes lie end to end, so plane 3's byte 1 is at 3 * 65536 + 1 = 196609 and
          // holds 0x50 + 3 = 0x53.
          size = 4 * 65536, width = 640, height = 350;
          marks = {{1, 0x50}, {65536 + 1, 0x51}, {2 * 65536 + 1, 0x52}, {3 * 65536 + 1, 0x53}};
          break;
      }
      const std::vector<uint8_t> dump = platform::shown_memory(m);
      ASSERT_EQ(dump.size(), size) << row.name;
      for (const auto& [at, value] : marks) EXPECT_EQ(dump[at], value) << row.name << " at " << at;
      // Counting the nonzero bytes catches what the lookups above would miss: a mark of another
      // adapter, or one of its own repeated elsewhere.
      EXPECT_EQ(std::count_if(dump.begin(), dump.end(), [](uint8_t b) { return b != 0; }), long(marks.size()))
          << row.name;
      const platform::Frame f = adapters::frame_of(m);
      EXPECT_EQ(f.width, width) << row.name;
      EXPECT_EQ(f.height, height) << row.name;
    });
  }
}

// What each display knows of its own memory: written by the processor, that
// display alone is drawn, and a picture is shown while it is.
TEST(Monitor, AWriteToADisplaysMemoryMarksThatDisplayAloneDrawn) {
  for (const platform::DisplayRow& row : platform::kDisplays) {
    on_fresh_machine([&](platform::Machine& m) {
      adapters::show_display(row.display);
      // Bringing a display up is not drawing on it; the flag has to come from the write below.
      EXPECT_FALSE(m.drawn()) << row.name;
      adapters::write_memory_of(row.display, 0x81);
      EXPECT_TRUE(m.drawn()) << row.name;
      for (const platform::DisplayRow& other : platform::kDisplays)
        EXPECT_EQ(m.drawn_on(other.display), other.display == row.display) << row.name << ", " << other.name;
      EXPECT_TRUE(m.picture_shown()) << row.name;
    });
  }
}

}  // namespace

namespace {

// Whatever the memory holds, a frame's indices stay inside its palette, on
// every display in each of its picture modes.
TEST(Monitor, EveryFrameIndexIsInsideItsPalette) {
  const auto modes_of = [](Display d) -> std::vector<std::pair<const char*, std::function<void()>>> {
    switch (d) {
      case Display::kZ100: return {{"Z-100 planes", [] { adapters::show_display(Display::kZ100); }}};
      case Display::kCga:
        return {{"CGA 320 x 200", [] { platform::port_out(0x3D8, 0x0A); }},
                {"CGA 640 x 200", [] { platform::port_out(0x3D8, 0x1E); }},
                {"CGA off", [] { platform::port_out(0x3D8, 0x02); }}};
      case Display::kCga400: return {{"400-line", [] { adapters::show_display(Display::kCga400); }}};
      case Display::kEga:
        return {{"EGA 640 x 350", [] { set_mode(0x10); }}, {"EGA 320 x 200", [] { set_mode(0x0D); }}};
    }
    return {};
  };
  for (const platform::DisplayRow& row : platform::kDisplays) {
    const auto modes = modes_of(row.display);
    // A display added to the table without a case above gets an empty list and fails here, where
    // the loop below would otherwise pass without checking anything.
    EXPECT_FALSE(modes.empty()) << row.name;
    for (const auto& mode : modes) {
      const char* const name = mode.first;
      on_fresh_machine([&](platform::Machine& m) {
        mode.second();
        ASSERT_EQ(m.shown(), row.display) << name;
        // The seed is fixed and set anew for each mode, so a failure repeats with the same bytes.
        // The generator returns bits 16 to 23, since the low bits of such a sequence repeat after
        // short periods.
        uint32_t seed = 12345;
        const auto next = [&seed] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
        for (const platform::Plane p : {platform::kBlue, platform::kRed, platform::kGreen})
          for (auto& b : m.video.plane(p)) b = next();
        for (auto& b : m.cga.memory()) b = next();
        for (auto& b : m.cga400.memory()) b = next();
        // The offset is wider than 16 bits so that it can pass 0xFFFF and end the loop. Every
        // third byte is filled, the last being 65535; the others keep what the mode set left.
        for (unsigned p = 0; p < 4; ++p)
          for (unsigned o = 0; o < 0x10000; o += 3) m.ega.set_plane_byte(p, uint16_t(o), next());
        platform::Frame f;
        platform::render_frame(m, f);
        ASSERT_EQ(f.index.size(), std::size_t(f.width) * f.height) << name;
        ASSERT_FALSE(f.palette.empty()) << name;
        // If the largest index is below the palette's size, all of them are.
        const uint8_t top = *std::max_element(f.index.begin(), f.index.end());
        EXPECT_LT(top, f.palette.size()) << name;
      });
    }
  }
}

// A machine keeps no logs unless asked (a program's run would grow them
// without bound), and still reaches every device.
TEST(Monitor, AMachineKeepsNoLogsUnlessAskedAndStillReachesEveryDevice) {
  platform::Machine m({}, nullptr, nullptr);
  m.run([&] {
    // Port 3CE selects graphics register 8 and 3CF writes it, which is read back below as
    // graphics[8].
    platform::port_out(0x3CE, 8);
    platform::port_out(0x3CF, 0x42);
    // The CGA is switched on after the EGA's registers were written, so it is the display expected
    // at the end.
    platform::port_out(0x3D8, 0x0A);
    platform::BiosRegs dot{0x0C, 3, 0, 0, 0, 0};
    platform::bios_video(dot);
    return 0;
  });
  EXPECT_EQ(m.ega.graphics[8], 0x42);
  EXPECT_EQ(m.shown(), Display::kCga);
  EXPECT_TRUE(m.port_log.empty());
  EXPECT_TRUE(m.bios_log.empty());
}

// What the front ends compare to know whether to show a frame again: any
// part that differs, however small, makes it another frame.
TEST(Frame, EqualOnlyWhenEveryPartIs) {
  platform::Frame base;
  platform::shape_frame(base, 640, 225);
  // The palette case below zeroes the second component of entry 7, so that component must not be 0
  // here, or the change would change nothing.
  base.palette.assign(platform::kPalette.begin(), platform::kPalette.end());
  base.index[1234] = 5;
  // The pixel case alters the very last index, 640 * 224 + 639 = 143999 of 144000, so a comparison
  // that stops early fails. The width and height cases leave the pixels alone, so the fields
  // themselves must be compared.
  const struct {
    const char* what;
    std::function<void(platform::Frame&)> change;
  } cases[] = {
      {"one pixel", [](platform::Frame& f) { f.index[640 * 224 + 639] = 1; }},
      {"the width, the same pixels", [](platform::Frame& f) { f.width = 320; }},
      {"the height", [](platform::Frame& f) { f.height = 450; }},
      {"the pixel shape across", [](platform::Frame& f) { ++f.aspect_x; }},
      {"the pixel shape down", [](platform::Frame& f) { ++f.aspect_y; }},
      {"one colour", [](platform::Frame& f) { f.palette[7][1] = 0; }},
      {"a colour more", [](platform::Frame& f) { f.palette.push_back({1, 2, 3}); }},
  };
  platform::Frame same = base;
  EXPECT_TRUE(same == base);
  for (const auto& c : cases) {
    // Each change starts from a new copy of the base, so one difference alone has to make the
    // frames unequal.
    platform::Frame other = base;
    c.change(other);
    EXPECT_FALSE(other == base) << c.what;
  }
}

}  // namespace
