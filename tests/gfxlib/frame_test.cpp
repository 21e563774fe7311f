// SPDX-License-Identifier: MIT
// The entry frame, the initialise and close entries with their built-in
// tables, and the point and colour entries.
#include "tests/gfxlib/fixture.h"

namespace gfxtest {
namespace {

using platform::PortWrite;

// One library call under test. The callback gets a two-word buffer: the gd_get_max row stores
// through w and w + 1, so a caller that passes a single word would have the word after it
// overwritten.
struct DrawingEntry {
  const char* name;
  std::function<void(uint16_t* word)> call;  // word: a result word the entry may write
};

const uint16_t kPattern[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Word 2 is the register-8 flag. It is 1 here, so a close that really ran would add port writes,
// and the tests that expect no change would notice.
const uint16_t kRecord[GD_RESTORE_WORDS] = {7, 0, 1, 0, 0, 0, 0};

// Every entry that needs an active device.
const std::vector<DrawingEntry>& drawing_entries() {
  // Built once and shared by the test before any initialisation and the test after a close. A new
  // entry that needs an active device belongs here, and both tests then cover it.
  static const std::vector<DrawingEntry> entries = {
      {"gd_close_default", [](uint16_t*) { gd_close_default(); }},
      {"gd_close_display", [](uint16_t*) { gd_close_display(); }},
      {"gd_close", [](uint16_t*) { gd_close(GD_DEV_Z100, kRecord); }},
      {"gd_plot", [](uint16_t*) { gd_plot(10, 10); }},
      {"gd_set_color", [](uint16_t*) { gd_set_color(9); }},
      {"gd_set_background", [](uint16_t*) { gd_set_background(9); }},
      {"gd_get_max", [](uint16_t* w) { gd_get_max(w, w + 1); }},
      {"gd_move", [](uint16_t*) { gd_move(700, 700); }},
      {"gd_clear", [](uint16_t*) { gd_clear(); }},
      {"gd_set_write_mode", [](uint16_t*) { gd_set_write_mode(3, 0); }},
      {"gd_set_line_style", [](uint16_t* w) { gd_set_line_style(0x00FF, w); }},
      {"gd_get_style_solid", [](uint16_t* w) { gd_get_style_solid(w); }},
      {"gd_set_fill_pattern", [](uint16_t*) { gd_set_fill_pattern(kPattern); }},
      {"gd_get_pattern_solid", [](uint16_t* w) { gd_get_pattern_solid(w); }},
      {"gd_line_to", [](uint16_t*) { gd_line_to(100, 100); }},
  };
  return entries;
}

// Runs the whole list with no status location registered. The proof that nothing happened has to
// come from the planes, the port log, the console and the sentinel words.
TEST_F(Gfx, DrawingEntriesBeforeInitialisationTouchNothing) {
  // Something on the screen first, so that a clear or a plot would show.
  m().video.plane(platform::kRed).fill(0x5A);
  const auto before = planes();
  for (const auto& e : drawing_entries()) {
    // Both words start at the sentinel, so a store shows up even if the entry writes zero.
    uint16_t words[2] = {kSentinel, kSentinel};
    run([&] { e.call(words); });
    EXPECT_EQ(words[0], kSentinel) << e.name;
    EXPECT_EQ(words[1], kSentinel) << e.name;
  }
  EXPECT_EQ(planes(), before);
  EXPECT_TRUE(m().port_log.empty());
  EXPECT_EQ(console(), "");
  // The status of those entries was stored nowhere and is not handed to the
  // first location registered later.
  run([&] { gd_init(GD_DEV_Z100, 5, kPattern, &status_); });
  // Submode 5 is refused with GD_Z100_BAD_MODE. Reading that code here, and not
  // GD_NOT_INITIALISED, shows that the location received the status of its own initialisation.
  EXPECT_EQ(status_, GD_Z100_BAD_MODE);
}

// The location given to init_z100 stays registered after the close, so here the refusal can be
// read back as a status, unlike before any initialisation.
TEST_F(Gfx, DrawingEntriesAfterCloseAnswerNotInitialised) {
  init_z100(0);
  run([&] {
    gd_plot(5, 5);
    gd_close(GD_DEV_Z100, kRecord);
  });
  ASSERT_EQ(status_, GD_OK);
  // The baselines are taken after the close, because the close itself sends console bytes and,
  // with the flag in kRecord set, writes register 8.
  const auto before = planes();
  const auto ports = m().port_log.size();
  const auto console_bytes = console().size();
  for (const auto& e : drawing_entries()) {
    uint16_t words[2] = {kSentinel, kSentinel};
    // Reset for each entry. Otherwise the GD_NOT_INITIALISED left by the previous entry would hide
    // one that stores no status.
    status_ = kSentinel;
    run([&] { e.call(words); });
    EXPECT_EQ(status_, GD_NOT_INITIALISED) << e.name;
    EXPECT_EQ(words[0], kSentinel) << e.name;
    EXPECT_EQ(words[1], kSentinel) << e.name;
  }
  EXPECT_EQ(planes(), before);
  EXPECT_EQ(m().port_log.size(), ports);
  EXPECT_EQ(console().size(), console_bytes);
}

// One initialisation call with its two results. Status and flag are independent: a block refused
// by a driver gives a failure status and still leaves the library initialised, as in
// init_cga_colour_7.
struct InitCase {
  const char* name;
  std::function<void(uint16_t*)> call;
  uint16_t status;
  bool initialised;  // afterwards
};

// Colour 7 on background 0 with interlace 0, which the Z-100 driver accepts. The CGA and 400-line
// drivers refuse colour 7, and the rows below use that to show that the call got as far as the
// driver.
const uint16_t kZ100Block[GD_PARAMS_WORDS] = {7, 0, 0, 0, 0};

class InitStatus : public Gfx, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitStatus, ReportsAndSetsTheFlag) {
  const InitCase& c = GetParam();
  run([&] { c.call(&status_); });
  EXPECT_EQ(status_, c.status);
  // The flag can't be read directly, so gd_get_max serves as a probe: it answers
  // GD_NOT_INITIALISED while no device is active.
  uint16_t max[2] = {kSentinel, kSentinel};
  // Clears the status of the initialisation, so that the next check sees what the probe stored.
  status_ = kSentinel;
  run([&] { gd_get_max(&max[0], &max[1]); });
  // Compares two truth values. For an initialised library any status other than GD_NOT_INITIALISED
  // passes, because only the flag matters here.
  EXPECT_EQ(status_ == GD_NOT_INITIALISED, !c.initialised) << "status " << status_;
}

// The rows also fix the order of the checks. gd_init_default(9, 9, 2) has three bad arguments and
// reports the interlace one; gd_init_display(4, 2) reports the display before the variant. The
// names end up in the test names, where gtest takes letters, digits and underscores, so negative
// values are spelled "minus".
INSTANTIATE_TEST_SUITE_P(
    Entries, InitStatus,
    ::testing::Values(
        InitCase{"init_device_4", [](uint16_t* s) { gd_init(4, 0, kZ100Block, s); }, GD_BAD_DEVICE, false},
        InitCase{"init_device_minus_2", [](uint16_t* s) { gd_init(-2, 0, kZ100Block, s); }, GD_BAD_DEVICE, false},
        InitCase{"init_device_minus_32768", [](uint16_t* s) { gd_init(-32768, 0, kZ100Block, s); }, GD_BAD_DEVICE, false},
        // Every code -1..3 reaches its driver, which checks the block itself.
        InitCase{"init_bios", [](uint16_t* s) { gd_init(GD_DEV_BIOS, 4, kZ100Block, s); }, GD_OK, true},
        InitCase{"init_cga_colour_7", [](uint16_t* s) { gd_init(GD_DEV_CGA, 0, kZ100Block, s); }, GD_CGA_BAD_COLOR, true},
        InitCase{"init_cga400_colour_7", [](uint16_t* s) { gd_init(GD_DEV_CGA400, 0, kZ100Block, s); }, GD_CGA400_BAD_COLOR, true},
        InitCase{"init_ega", [](uint16_t* s) { gd_init(GD_DEV_EGA, 0, kZ100Block, s); }, GD_OK, true},
        InitCase{"init_z100", [](uint16_t* s) { gd_init(GD_DEV_Z100, 0, kZ100Block, s); }, GD_OK, true},
        InitCase{"init_z100_submode_2", [](uint16_t* s) { gd_init(GD_DEV_Z100, 2, kZ100Block, s); }, GD_Z100_BAD_MODE, true},
        InitCase{"init_z100_submode_minus_1", [](uint16_t* s) { gd_init(GD_DEV_Z100, -1, kZ100Block, s); }, GD_Z100_BAD_MODE, true},
        InitCase{"default_interlace_2_before_device", [](uint16_t* s) { gd_init_default(9, 9, 2, s); }, GD_BAD_INTERLACE_ARG, false},
        InitCase{"default_interlace_minus_1", [](uint16_t* s) { gd_init_default(1, 0, -1, s); }, GD_BAD_INTERLACE_ARG, false},
        InitCase{"default_device_4", [](uint16_t* s) { gd_init_default(4, 0, 0, s); }, GD_BAD_DEFAULT_DEVICE, false},
        InitCase{"default_device_minus_1", [](uint16_t* s) { gd_init_default(-1, 0, 0, s); }, GD_BAD_DEFAULT_DEVICE, false},
        InitCase{"default_device_2_variant_1", [](uint16_t* s) { gd_init_default(2, 1, 0, s); }, GD_BAD_DEFAULT_VARIANT, false},
        InitCase{"default_device_3_variant_1", [](uint16_t* s) { gd_init_default(3, 1, 0, s); }, GD_BAD_DEFAULT_VARIANT, false},
        InitCase{"default_device_1_variant_2", [](uint16_t* s) { gd_init_default(1, 2, 0, s); }, GD_BAD_DEFAULT_VARIANT, false},
        InitCase{"default_device_0_variant_minus_1", [](uint16_t* s) { gd_init_default(0, -1, 0, s); }, GD_BAD_DEFAULT_VARIANT, false},
        InitCase{"default_cga_320", [](uint16_t* s) { gd_init_default(0, 0, 1, s); }, GD_OK, true},
        InitCase{"default_cga_640", [](uint16_t* s) { gd_init_default(0, 1, 0, s); }, GD_OK, true},
        InitCase{"default_cga400", [](uint16_t* s) { gd_init_default(2, 0, 1, s); }, GD_OK, true},
        InitCase{"default_ega", [](uint16_t* s) { gd_init_default(3, 0, 0, s); }, GD_OK, true},
        InitCase{"default_z100_240", [](uint16_t* s) { gd_init_default(1, 0, 1, s); }, GD_OK, true},
        InitCase{"default_z100_480", [](uint16_t* s) { gd_init_default(1, 1, 1, s); }, GD_OK, true},
        // Display 3 passes the display check; only its variants 0 and 1,
        // which would pick a row the table does not have, answer 4Bh.
        InitCase{"display_3", [](uint16_t* s) { gd_init_display(3, 0, s); }, GD_BAD_DISPLAY, false},
        InitCase{"display_3_variant_1", [](uint16_t* s) { gd_init_display(3, 1, s); }, GD_BAD_DISPLAY, false},
        InitCase{"display_3_variant_2", [](uint16_t* s) { gd_init_display(3, 2, s); }, GD_BAD_DISPLAY_VARIANT, false},
        InitCase{"display_3_variant_minus_1", [](uint16_t* s) { gd_init_display(3, -1, s); }, GD_BAD_DISPLAY_VARIANT, false},
        InitCase{"display_4_variant_2", [](uint16_t* s) { gd_init_display(4, 2, s); }, GD_BAD_DISPLAY, false},
        InitCase{"display_4", [](uint16_t* s) { gd_init_display(4, 0, s); }, GD_BAD_DISPLAY, false},
        InitCase{"display_minus_1", [](uint16_t* s) { gd_init_display(-1, 0, s); }, GD_BAD_DISPLAY, false},
        InitCase{"display_variant_2", [](uint16_t* s) { gd_init_display(2, 2, s); }, GD_BAD_DISPLAY_VARIANT, false},
        InitCase{"display_0_0", [](uint16_t* s) { gd_init_display(0, 0, s); }, GD_OK, true},
        InitCase{"display_0_1", [](uint16_t* s) { gd_init_display(0, 1, s); }, GD_OK, true},
        InitCase{"display_1_0", [](uint16_t* s) { gd_init_display(1, 0, s); }, GD_OK, true},
        InitCase{"display_1_1", [](uint16_t* s) { gd_init_display(1, 1, s); }, GD_OK, true},
        InitCase{"display_2_0", [](uint16_t* s) { gd_init_display(2, 0, s); }, GD_OK, true},
        InitCase{"display_2_1", [](uint16_t* s) { gd_init_display(2, 1, s); }, GD_OK, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A device code outside -1..3 is turned away before the active state is touched, so the plot that
// follows still draws with colour 7 from the first initialisation.
TEST_F(Gfx, RefusedDeviceKeepsAnActiveLibraryInitialised) {
  init_z100(0);
  run([&] {
    gd_init(4, 0, kZ100Block, &status_);
    EXPECT_EQ(status_, GD_BAD_DEVICE);
    gd_plot(1, 1);
  });
  EXPECT_EQ(status_, GD_OK);
  EXPECT_EQ(pixel(1, 1), 7);
}

// Checks which mode each built-in row selects by its effects: the largest coordinates, controller
// register 8 and the video control port.
TEST_F(Gfx, BuiltInTablesSelectTheZ100Modes) {
  struct Case {
    std::function<void(uint16_t*)> call;
    uint16_t max_y;
    uint8_t r8;  // controller register 8 afterwards
  };
  // For the 240-line default the interlace argument ends up in register 8: gd_init_default(1, 0,
  // 1) gives 1 and (1, 0, 0) gives 0. Both variants of display 2 give 239 and 0.
  const Case cases[] = {
      {[](uint16_t* s) { gd_init_display(2, 0, s); }, 239, 0},
      {[](uint16_t* s) { gd_init_display(2, 1, s); }, 239, 0},
      {[](uint16_t* s) { gd_init_default(1, 0, 1, s); }, 239, 1},
      {[](uint16_t* s) { gd_init_default(1, 0, 0, s); }, 239, 0},
      // The interlace argument is not stored for 640 x 480: R8 is that table's 3.
      {[](uint16_t* s) { gd_init_default(1, 1, 0, s); }, 479, 3},
      {[](uint16_t* s) { gd_init_default(1, 1, 1, s); }, 479, 3},
  };
  for (const Case& c : cases) {
    // The fixture is set up again for each row, so that no row inherits register values or a
    // status from the one before.
    SetUp();
    uint16_t max_x = 0, max_y = 0;
    run([&] {
      c.call(&status_);
      gd_get_max(&max_x, &max_y);
    });
    EXPECT_EQ(status_, GD_OK);
    EXPECT_EQ(max_x, 639);
    EXPECT_EQ(max_y, c.max_y);
    EXPECT_EQ(m().crtc.reg(8), c.r8);
    // 78h is the value written last by an initialisation, the one that turns the video on.
    EXPECT_EQ(m().video.control(), 0x78);
  }
}

// Dirties the screen, line style, fill pattern and write mode, then initialises again and checks
// that none of it survives.
TEST_F(Gfx, SecondInitialisationReprogramsAndResetsPointStyleAndPattern) {
  init_z100(0);
  // A copy, because the log goes on growing and its first part is compared with the second further
  // down.
  const std::vector<PortWrite> first_ports = m().port_log;
  // All sixteen words are zero, so a fill pattern that outlived the second initialisation would
  // leave the later line invisible.
  const uint16_t stripes[16] = {};
  uint16_t previous = 0;
  run([&] {
    // Gives the second initialisation a lit pixel to erase; without it the empty-screen check
    // would prove nothing.
    gd_plot(300, 200);
    gd_set_line_style(0x1234, &previous);
    gd_set_fill_pattern(stripes);
    gd_set_write_mode(2, 0);  // patterned: with the empty pattern nothing would show
    gd_init(GD_DEV_Z100, 0, kZ100Block, &status_);
  });
  EXPECT_EQ(status_, GD_OK);
  EXPECT_EQ(m().port_log.size(), 2 * first_ports.size());
  // The second half of the log must repeat the first write for write: nothing is skipped because
  // the device was already set up.
  EXPECT_TRUE(std::equal(first_ports.begin(), first_ports.end(), m().port_log.begin() + first_ports.size()));
  EXPECT_EQ(console(), "\x1bx5\x1bx5");
  EXPECT_TRUE(pixels_not(0).empty()) << "the screen is cleared";
  run([&] {
    gd_set_line_style(0, &previous);
    gd_line_to(2, 0);  // from (0, 0), with put_set active again and the solid pattern
  });
  // gd_set_line_style hands back the style it replaces. Getting 0xFFFF and not 0x1234 shows that
  // the initialisation had restored the solid style.
  EXPECT_EQ(previous, 0xFFFF);
  // A line leaves out its starting point, so going from (0, 0) to (2, 0) lights two pixels and not
  // three.
  EXPECT_EQ(pixels_not(0), (std::vector<Point>{{1, 0}, {2, 0}}));
}

// There is one status location at a time. Registering a second one ends all stores to the first.
TEST_F(Gfx, StatusGoesToTheLocationOfTheLatestInitialisation) {
  uint16_t first = kSentinel, second = kSentinel;
  run([&] {
    gd_init_display(2, 1, &first);
    gd_init_display(2, 1, &second);
    // Reset after the second initialisation, so that a later store to the old location would
    // replace the sentinel.
    first = kSentinel;
    gd_plot(-1, 0);
  });
  EXPECT_EQ(first, kSentinel);
  EXPECT_EQ(second, GD_X_CLAMPED);
  // Close does not forget the location.
  run([&] {
    // Closing ends the device but not the registration: the refused plot still reports through the
    // second location.
    gd_close_display();
    gd_plot(0, 0);
  });
  EXPECT_EQ(second, GD_NOT_INITIALISED);
}

// The location is taken over even when the arguments are refused, so a caller must keep it valid
// after a failed initialisation too.
TEST_F(Gfx, RefusedInitialisationStillRegistersItsLocation) {
  init_z100(0);
  uint16_t other = kSentinel;
  run([&] {
    // Interlace 7 is refused, yet `other` now receives the statuses. The Z-100 from init_z100
    // stays active, so the plot succeeds and its GD_OK replaces the refusal.
    gd_init_default(1, 0, 7, &other);
    status_ = kSentinel;
    gd_plot(0, 0);
  });
  EXPECT_EQ(other, GD_OK) << "gd_plot's status";
  EXPECT_EQ(status_, kSentinel);
}

// x and y are the signed words passed to gd_plot; `drawn` is the point after clamping, and the
// largest y depends on the submode.
struct PlotCase {
  uint16_t submode;
  int16_t x, y;
  Point drawn;
  uint16_t status;
};

TEST_F(Gfx, PlotClampsUnsignedAndDrawsAtTheEdge) {
  // Coordinates are compared as unsigned words: -1 is 65535, beyond 639, so it lands on the right
  // edge and not at 0. When both are out of range both are clamped and the y status is reported,
  // as (640, 480) giving (639, 239) with GD_Y_CLAMPED shows.
  const PlotCase cases[] = {
      {0, 640, 100, {639, 100}, GD_X_CLAMPED},
      {0, 640, 480, {639, 239}, GD_Y_CLAMPED},
      {0, -1, 0, {639, 0}, GD_X_CLAMPED},
      {0, 0, -1, {0, 239}, GD_Y_CLAMPED},
      {0, -32768, 5, {639, 5}, GD_X_CLAMPED},
      {0, 639, 239, {639, 239}, GD_OK},
      {0, 0, 0, {0, 0}, GD_OK},
      {0, 0, 240, {0, 239}, GD_Y_CLAMPED},
      {1, 0, 479, {0, 479}, GD_OK},
      {1, 0, 480, {0, 479}, GD_Y_CLAMPED},
      {1, 700, 1000, {639, 479}, GD_Y_CLAMPED},
  };
  for (const PlotCase& c : cases) {
    SetUp();
    init_z100(c.submode);
    run([&] { gd_plot(c.x, c.y); });
    EXPECT_EQ(status_, c.status) << c.x << "," << c.y;
    // Compares the list of all lit pixels, so a stray second pixel fails as well as a misplaced
    // one.
    EXPECT_EQ(pixels_not(0), std::vector<Point>{c.drawn}) << c.x << "," << c.y;
  }
}

// Library rows count upwards while memory runs from the top of the screen. With 128 bytes a row,
// row y starts at (239 - y) * 128 in submode 0, so y = 0 is at 30592 and y = 239 at 0.
TEST_F(Gfx, RowZeroIsTheBottomOfThePicture) {
  init_z100(0);
  run([] {
    gd_plot(0, 0);
    gd_plot(0, 239);
  });
  EXPECT_EQ(plane(0xC000)[239 * 128], 0x80);  // last shown row
  EXPECT_EQ(plane(0xC000)[0], 0x80);          // first row in memory
}

// An out-of-range colour gives a warning, not a refusal: its low three bits are used. So 9 draws
// as 1, 8 as 0 and -1 as 7.
TEST_F(Gfx, ColourEntriesWarnAndUseTheLowBits) {
  struct Case {
    int16_t colour;
    uint16_t status;
    int drawn;
  };
  const Case cases[] = {{9, GD_Z100_COLOR_RANGE, 1}, {7, GD_OK, 7}, {0, GD_OK, 0},
                        {8, GD_Z100_COLOR_RANGE, 0}, {-1, GD_Z100_COLOR_RANGE, 7},
                        {5, GD_OK, 5}};
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_color(c.colour);
      // Checked inside the run and before the plot, which stores a status of its own over the
      // warning.
      EXPECT_EQ(status_, c.status) << c.colour;
      gd_plot(3, 3);
    });
    EXPECT_EQ(pixel(3, 3), c.drawn) << c.colour;
  }
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    run([&] {
      gd_set_background(c.colour);
      // The table holds the codes of gd_set_color. The background entry warns for the same values
      // but with its own code, so any warning is mapped to that one.
      EXPECT_EQ(status_, c.status == GD_OK ? GD_OK : GD_Z100_BACKGROUND_RANGE) << c.colour;
      // Setting the background changes nothing on the screen; the clear makes it visible.
      gd_clear();
    });
    EXPECT_EQ(pixel(100, 100), c.drawn) << c.colour;
  }
}

// --- Close ---------------------------------------------------------------------

TEST_F(Gfx, CloseEntriesTakeTheirBuiltInRecords) {
  struct Case {
    const char* name;
    std::function<void(uint16_t*)> init;
    std::function<void()> close;
  };
  // The rows pair each built-in initialisation with the close entry of the same family, in both
  // the 480-line and the 240-line mode.
  const Case cases[] = {
      {"default", [](uint16_t* s) { gd_init_default(1, 1, 1, s); }, [] { gd_close_default(); }},
      {"display", [](uint16_t* s) { gd_init_display(2, 1, s); }, [] { gd_close_display(); }},
      {"display_0", [](uint16_t* s) { gd_init_display(2, 0, s); }, [] { gd_close_display(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    run([&] {
      c.init(&status_);
      ASSERT_EQ(status_, GD_OK);
      // Counted after the initialisation, so the comparison below sees the close alone.
      const auto ports = m().port_log.size();
      c.close();
      EXPECT_EQ(m().port_log.size(), ports) << c.name << ": register-8 flag 0 writes nothing";
      gd_plot(0, 0);
    });
    // The initialisation sends ESC x5; the close sends ESC z, ESC m with the colour digits 70, and
    // ESC E. The literal is split before E because E is a hexadecimal digit and would otherwise
    // become part of the \x1b escape.
    EXPECT_EQ(console(), "\x1bx5\x1bz\x1bm70\x1b" "E") << c.name;
    EXPECT_EQ(status_, GD_NOT_INITIALISED) << c.name;
  }
}

// A refused close must leave the Z-100 opened by init_z100 fully usable, with no port write or
// console byte sent.
TEST_F(Gfx, CloseOfADeviceOutsideTheTableChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(uint16_t*)> before;  // after a good initialisation
    std::function<void()> close;
  };
  // The first two rows pass a bad device code directly. The others first make a refused built-in
  // initialisation; the matching close entry then answers GD_BAD_CLOSE_DEVICE and does not close
  // the Z-100 that is active.
  const Case cases[] = {
      {"close_device_5", [](uint16_t*) {}, [] { gd_close(5, kRecord); }},
      {"close_device_minus_2", [](uint16_t*) {}, [] { gd_close(-2, kRecord); }},
      {"default_after_device_7", [](uint16_t* s) { gd_init_default(7, 0, 0, s); }, [] { gd_close_default(); }},
      {"default_after_device_minus_1", [](uint16_t* s) { gd_init_default(-1, 0, 0, s); }, [] { gd_close_default(); }},
      {"display_after_display_3", [](uint16_t* s) { gd_init_display(3, 1, s); }, [] { gd_close_display(); }},
      {"display_after_variant_2", [](uint16_t* s) { gd_init_display(2, 2, s); }, [] { gd_close_display(); }},
      {"display_after_variant_minus_1", [](uint16_t* s) { gd_init_display(2, -1, s); }, [] { gd_close_display(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    init_z100(0);
    const auto ports = m().port_log.size();
    const auto bytes = console().size();
    run([&] {
      c.before(&status_);
      c.close();
      EXPECT_EQ(status_, GD_BAD_CLOSE_DEVICE) << c.name;
      // Works as a probe: its GD_OK replaces the close's failure, which it could not do on a
      // closed library.
      gd_plot(0, 0);
    });
    EXPECT_EQ(status_, GD_OK) << c.name << ": still initialised";
    EXPECT_EQ(m().port_log.size(), ports) << c.name;
    EXPECT_EQ(console().size(), bytes) << c.name;
  }
}

}  // namespace
}  // namespace gfxtest
