// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/z100/crtc.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/z100/video.h"

namespace {

using platform::kBlue;
using platform::kGreen;
using platform::kRed;

TEST(Video, AFillOfWordsIsWhatItsWritesOneByOneWouldLeave) {
  // Whatever port D8h says (separate writes, write-multiple, no access) and
  // however many words (none, part of the segment, all of it, more, wrapping),
  // a fill leaves the planes and the drawn flag as its byte writes would.
  const struct {
    uint8_t control;
    uint16_t segment;
    uint16_t value;
    uint32_t words;
  } cases[] = {
      {0x78, 0xC000, 0xFFFF, 32768}, {0x78, 0xE000, 0x0000, 32768}, {0x78, 0xD000, 0x12A5, 1000},
      {0x78, 0xD000, 0x5A5A, 0},     {0x78, 0xC000, 0x00FF, 40000}, {0x08, 0xC000, 0xFFFF, 32768},
      {0x68, 0xE000, 0xA5A5, 300},   {0xF8, 0xC000, 0xFFFF, 32768}, {0x78, 0xB000, 0xFFFF, 32768},
  };
  for (const auto& c : cases) {
    platform::Machine filled({}, nullptr, nullptr), written({}, nullptr, nullptr);
    for (platform::Machine* m : {&filled, &written}) {
      m->video.plane(kRed)[7] = 0x3C;  // something to keep or overwrite
      m->video.set_control(c.control);
    }
    filled.run([&] {
      platform::plane_fill_words(c.segment, c.value, c.words);
      return 0;
    });
    uint16_t offset = 0;
    for (uint32_t i = 0; i < c.words; ++i, offset = uint16_t(offset + 2)) {
      written.video.write(c.segment, offset, uint8_t(c.value));
      written.video.write(c.segment, uint16_t(offset + 1), uint8_t(c.value >> 8));
    }
    for (const platform::Plane p : {kBlue, kRed, kGreen})
      EXPECT_TRUE(filled.video.plane(p) == written.video.plane(p))
          << "control " << int(c.control) << ", segment " << c.segment << ", " << c.words << " words, plane " << p;
    EXPECT_EQ(filled.video.drawn(), written.video.drawn()) << int(c.control) << ", " << c.words;
  }
}

TEST(Video, WriteMultipleBitsCopyAWriteIntoEveryEnabledPlane) {
  const struct {
    uint8_t control;
    uint16_t segment;
    bool blue, red, green;
  } cases[] = {
      {0x78, 0xD000, false, true, false},  // separate writes
      {0x08, 0xC000, true, true, true},    // the console's state: every write reaches all three
      {0x68, 0xE000, false, true, true},   // write-multiple red only (bit 4 low)
      {0x58, 0xC000, true, false, true},   // write-multiple green only (bit 5 low)
  };
  for (const auto& c : cases) {
    platform::Video v;
    v.reset();
    v.set_control(c.control);
    v.write(c.segment, 0x1234, 0xA5);
    EXPECT_EQ(v.plane(kBlue)[0x1234] == 0xA5, c.blue) << int(c.control);
    EXPECT_EQ(v.plane(kRed)[0x1234] == 0xA5, c.red) << int(c.control);
    EXPECT_EQ(v.plane(kGreen)[0x1234] == 0xA5, c.green) << int(c.control);
  }
}

TEST(Video, AccessBitAndForeignSegmentsReachNothing) {
  platform::Video v;
  v.reset();
  v.set_control(0xF8);  // bit 7 high: no processor access
  v.write(0xC000, 0, 0x12);
  EXPECT_EQ(v.plane(kBlue)[0], 0);
  EXPECT_EQ(v.read(0xC000, 0), 0xFF);
  EXPECT_FALSE(v.drawn());
  v.set_control(0x78);
  v.write(0xB800, 0, 0x12);
  EXPECT_EQ(v.read(0xB800, 0), 0xFF);
  EXPECT_FALSE(v.drawn());
  v.write(0xE000, 0xFFFF, 0x34);
  EXPECT_EQ(v.read(0xE000, 0xFFFF), 0x34);
  EXPECT_TRUE(v.drawn());
}

// A console clear starts a new screen: a picture is there only once a program
// writes video memory after it; drawn() stays true for the capture moment.
TEST(Video, ConsoleClearEndsThePicture) {
  platform::Video v;
  platform::Crtc c;
  platform::Console con(v, c);
  EXPECT_FALSE(v.drawn_since_clear());
  for (const char ch : std::string_view("text only\r\n")) con.write(uint8_t(ch));
  EXPECT_FALSE(v.drawn_since_clear());
  EXPECT_FALSE(v.drawn());
  v.write(0xC000, 0x100, 0xFF);
  EXPECT_TRUE(v.drawn_since_clear());
  for (const char ch : std::string_view("more text")) con.write(uint8_t(ch));
  EXPECT_TRUE(v.drawn_since_clear());
  for (const char* clear : {"\x1b" "E", "\x1bz"}) {
    v.write(0xD000, 0x200, 0x0F);
    EXPECT_TRUE(v.drawn_since_clear()) << clear;
    for (const char* p = clear; *p; ++p) con.write(uint8_t(*p));
    EXPECT_FALSE(v.drawn_since_clear()) << clear;
    EXPECT_TRUE(v.drawn()) << clear;
  }
  v.reset();
  EXPECT_FALSE(v.drawn());
  EXPECT_FALSE(v.drawn_since_clear());
}

// A pixel writer's paint and invert, against the same writes as a read and
// a write of each plane in turn: after every step of a screen's life (port
// D8h joining, blocking and separating the planes, console text and clears,
// zeros over a drawn part, a reset), both leave the planes and the drawn marks
// alike.
struct Screen {
  platform::Video video;
  platform::Crtc crtc;
  platform::Console console{video, crtc};
};

constexpr uint16_t kSegment[] = {platform::kBlueSegment, platform::kRedSegment, platform::kGreenSegment};

void paint_through_port(platform::Video& v, uint16_t offset, uint8_t mask, const platform::PlaneOrder& order,
                        const platform::PlaneFills& fills) {
  for (std::size_t n = 0; n < 3; ++n) {
    const uint8_t old = v.read(kSegment[order[n]], offset);
    v.write(kSegment[order[n]], offset, uint8_t((old & ~mask) | (fills[n] & mask)));
  }
}

void invert_through_port(platform::Video& v, uint16_t offset, uint8_t mask, const platform::PlaneOrder& order) {
  for (const platform::Plane p : order) v.write(kSegment[p], offset, uint8_t(v.read(kSegment[p], offset) ^ mask));
}

TEST(Video, PixelWritesLeaveThePlanesAsTheirPortWritesWouldAtEveryStep) {
  Screen in_place, through_port;
  const struct {
    const char* step;
    void (*apply)(Screen&);
  } steps[] = {
      {"power-up (write-multiple)", [](Screen&) {}},
      {"separate writes", [](Screen& s) { s.video.set_control(0x78); }},
      {"console text", [](Screen& s) { s.console.write('A'); }},
      {"console clear", [](Screen& s) { s.console.write(0x1B); s.console.write('E'); }},
      {"console clear to white",
       [](Screen& s) { for (const char c : std::string_view("\x1bm07\x1b" "E")) s.console.write(uint8_t(c)); }},
      {"write-multiple on red", [](Screen& s) { s.video.set_control(0x68); }},
      {"separate again", [](Screen& s) { s.video.set_control(0x78); }},
      {"memory off", [](Screen& s) { s.video.set_control(0xF8); }},
      {"memory on", [](Screen& s) { s.video.set_control(0x78); }},
      {"zeros over a drawn part", [](Screen& s) { s.video.fill(kRed, 0, 8192, 0); }},
      {"zeros over every plane",
       [](Screen& s) { for (const auto p : {kBlue, kRed, kGreen}) s.video.fill(p, 0, 65536, 0); }},
      {"console reset", [](Screen& s) { s.console.write(0x1B); s.console.write('z'); }},
      {"separate after the reset", [](Screen& s) { s.video.set_control(0x78); }},
      {"reset", [](Screen& s) { s.video.reset(); }},
      {"separate after a reset", [](Screen& s) { s.video.set_control(0x78); }},
  };
  constexpr platform::PlaneOrder kOrder = {kGreen, kBlue, kRed};
  uint16_t offset = 0x0105;
  for (const auto& s : steps) {
    for (Screen* screen : {&in_place, &through_port}) s.apply(*screen);
    // A pixel painted and inverted in a part drawn on before, then in a new part.
    for (const uint16_t at : {uint16_t(0x0105), offset}) {
      const platform::PlaneFills fills = {0xFF, 0x00, 0xFF};
      in_place.video.paint<kOrder>(at, 0x24, fills);
      paint_through_port(through_port.video, at, 0x24, kOrder, fills);
      EXPECT_EQ(in_place.video.drawn_since_clear(), through_port.video.drawn_since_clear()) << s.step << ", " << at;
      in_place.video.invert<kOrder>(at, 0x81);
      invert_through_port(through_port.video, at, 0x81, kOrder);
      EXPECT_EQ(in_place.video.drawn(), through_port.video.drawn()) << s.step << ", " << at;
    }
    offset = uint16_t(offset + 0x1234);
    const platform::Video& seen = in_place.video;  // reading through this notes nothing
    for (const platform::Plane p : {kBlue, kRed, kGreen})
      EXPECT_TRUE(seen.plane(p) == std::as_const(through_port.video).plane(p)) << s.step << ", plane " << p;
  }
}

#if Z100_ZEROED_PAGES
// A pixel notes only its own 4 KiB part as drawn on: a clear of the planes
// after it writes no zeros over the parts that no pixel reached, and the
// planes' pages there stay untouched.
TEST(Video, APixelLeavesThePartsItDidNotReachUntouchedByAClear) {
  platform::Video v;
  v.set_control(0x78);
  constexpr platform::PlaneOrder kOrder = {kBlue, kGreen, kRed};
  v.paint<kOrder>(0x0100, 0x80, {0xFF, 0xFF, 0xFF});
  v.invert<kOrder>(0x7F00, 0x01);
  for (const auto p : {kBlue, kRed, kGreen}) v.fill(p, 0, platform::kPlaneSize, 0);
  const platform::Video& seen = v;  // reading through this notes nothing
  const long page = sysconf(_SC_PAGESIZE);
  for (const auto p : {kBlue, kRed, kGreen}) {
    // From the first whole page of the plane's second half to its end.
    const auto bytes = reinterpret_cast<uintptr_t>(seen.plane(p).data());
    const uintptr_t first = (bytes + 0x8000 + uintptr_t(page) - 1) & ~uintptr_t(page - 1);
    const uintptr_t end = (bytes + platform::kPlaneSize) & ~uintptr_t(page - 1);
    ASSERT_LT(first, end);
    std::vector<unsigned char> resident((end - first) / uintptr_t(page));
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
    for (std::size_t n = 0; n < resident.size(); ++n)
      EXPECT_EQ(resident[n] & 1, 0) << "plane " << p << ", page " << n;
  }
}
#endif

TEST(Video, PlanesHoldWhatEveryChangeWroteWhateverZerosAreLeftUnwritten) {
  // Zeros are written only where a plane may hold something else: against a
  // plain copy of the planes that takes every change as written, a long run
  // of random changes, fills (half of them zeros), moves, pixel writes and
  // port writes must leave every byte the same after every step.
  platform::Video v;
  const platform::Video& seen = v;  // reading through this notes nothing
  std::array<std::array<uint8_t, platform::kPlaneSize>, 3> model{};
  const platform::Plane planes[] = {kBlue, kRed, kGreen};
  const uint16_t segments[] = {platform::kBlueSegment, platform::kRedSegment, platform::kGreenSegment};
  std::mt19937 random(20261222);
  const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
  // Ranges of every kind: within a 4 KiB chunk, across chunks, whole chunks, the whole plane.
  const auto range = [&](std::size_t& offset, std::size_t& size) {
    switch (pick(4)) {
      case 0: offset = pick(65536); size = pick(uint32_t(65536 - offset) % 300 + 1); break;
      case 1: offset = pick(65536); size = pick(uint32_t(65536 - offset) + 1); break;
      case 2: offset = std::size_t(pick(16)) << 12; size = std::size_t(pick(uint32_t(16 - (offset >> 12))) + 1) << 12; break;
      default: offset = 0; size = platform::kPlaneSize; break;
    }
  };
  for (int step = 0; step < 4000; ++step) {
    const unsigned p = pick(3);
    auto& m = model[p];
    std::size_t offset = 0, size = 0;
    switch (pick(6)) {
      case 0: {  // the console's change of a few bytes
        range(offset, size);
        uint8_t* bytes = v.change(planes[p], offset, size);
        for (std::size_t i = 0; i < size; i += 1 + pick(97)) bytes[i] = m[offset + i] = uint8_t(pick(256));
        break;
      }
      case 1:
      case 2: {  // fills, half of them zeros
        range(offset, size);
        const uint8_t byte = pick(2) ? 0 : uint8_t(pick(256));
        v.fill(planes[p], offset, size, byte);
        std::fill(m.begin() + long(offset), m.begin() + long(offset + size), byte);
        break;
      }
      case 3: {  // a move, overlapping or not
        size = pick(16384) + 1;
        const std::size_t from = pick(uint32_t(65536 - size) + 1), to = pick(uint32_t(65536 - size) + 1);
        v.move(planes[p], to, from, size);
        std::memmove(m.data() + to, m.data() + from, size);
        break;
      }
      case 4: {  // a pixel writer's paints and inverts, in a few parts or anywhere
        v.set_control(0x78);
        const uint32_t reach = pick(2) ? uint32_t(platform::kPlaneSize) : pick(65536) + 1;
        for (int n = 0; n < 20; ++n) {
          const uint16_t at = uint16_t(pick(reach));
          const uint8_t mask = uint8_t(pick(256));
          if (pick(2)) {
            const platform::PlaneFills fills = {uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256))};
            v.paint<platform::PlaneOrder{kBlue, kRed, kGreen}>(at, mask, fills);
            for (unsigned q = 0; q < 3; ++q) model[q][at] = uint8_t((model[q][at] & ~mask) | (fills[q] & mask));
          } else {
            v.invert<platform::PlaneOrder{kRed, kGreen, kBlue}>(at, mask);
            for (unsigned q = 0; q < 3; ++q) model[q][at] = uint8_t(model[q][at] ^ mask);
          }
        }
        break;
      }
      default: {  // the processor's writes, write-multiple or not
        const uint8_t control = pick(2) ? 0x78 : 0x08;
        v.set_control(control);
        const uint16_t at = uint16_t(pick(65536));
        const uint8_t value = uint8_t(pick(256));
        v.write(segments[p], at, value);
        for (unsigned q = 0; q < 3; ++q)
          if (q == p || control == 0x08) model[q][at] = value;
        break;
      }
    }
    for (unsigned q = 0; q < 3; ++q)
      ASSERT_TRUE(seen.plane(planes[q]) == model[q]) << "plane " << q << " after step " << step;
  }
}

TEST(Crtc, GeometryFollowsTheRegisters) {
  platform::Crtc c;
  auto g = c.geometry();
  EXPECT_EQ(g.width, 640u);
  EXPECT_EQ(g.height, 216u);  // 24 rows of 9 lines at power-up
  // The library's 640 x 240 and interlaced 640 x 480 programming.
  const uint8_t low[10] = {0x71, 0x50, 0x59, 0x39, 0x0F, 0x02, 0x0F, 0x0F, 0x00, 0x0F};
  const uint8_t high[10] = {0x6F, 0x50, 0x58, 0x39, 0x1F, 0x06, 0x1E, 0x1E, 0x03, 0x0E};
  for (int n = 0; n < 10; ++n) c.set_reg(n, low[n]);
  g = c.geometry();
  EXPECT_EQ(g.rows, 15u);
  EXPECT_EQ(g.lines_per_row, 16u);
  EXPECT_EQ(g.height, 240u);
  for (int n = 0; n < 10; ++n) c.set_reg(n, high[n]);
  g = c.geometry();
  EXPECT_EQ(g.lines_per_row, 16u);  // R9 + 2 in interlace sync-and-video mode
  EXPECT_EQ(g.height, 480u);
  c.reset();
  EXPECT_EQ(c.geometry().height, 216u);
}

TEST(Ports, WritesAreLoggedInOrderAndReachTheirDevices) {
  platform::MachineConfig logged;
  logged.keep_logs = true;
  platform::Machine m(std::move(logged), nullptr, nullptr);
  m.run([] {
    platform::port_out(0xDC, 9);
    platform::port_out(0xDD, 0x0F);
    platform::port_out(0xD8, 0x77);
    platform::port_out(0x3D8, 0x01);  // no such device here: logged, nothing else
    return 0;
  });
  const std::vector<platform::PortWrite> want = {{0xDC, 9}, {0xDD, 0x0F}, {0xD8, 0x77}, {0x3D8, 0x01}};
  EXPECT_EQ(m.port_log, want);
  EXPECT_EQ(m.crtc.reg(9), 0x0F);
  EXPECT_EQ(m.video.control(), 0x77);
}

}  // namespace
