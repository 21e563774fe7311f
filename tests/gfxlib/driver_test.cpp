// SPDX-License-Identifier: MIT
// The rule install() enforces at compile time: a table names every slot that
// an entry calls; the slots that no entry calls may be left to their default.
#include <gtest/gtest.h>

#include <iterator>

#include "gfxlib/driver.h"

namespace {

using gfx::gd_driver;
using gfx::Op;

TEST(DriverTable, ASlotThatAnEntryCallsMustBeFilled) {
  static_assert(gfx::fills_called_slots(gfx::kInertDriver));
  // Each operation slot an entry calls, left empty in an otherwise full table.
  Op gd_driver::*const called[] = {
      &gd_driver::locate,    &gd_driver::step_up,        &gd_driver::step_down,
      &gd_driver::step_left, &gd_driver::step_right,     &gd_driver::put_set,
      &gd_driver::put_set_styled, &gd_driver::put_set_patterned, &gd_driver::put_xor,
      &gd_driver::put_xor_styled, &gd_driver::put_xor_patterned, &gd_driver::put_mode6,
      &gd_driver::put_mode7, &gd_driver::put_mode8,      &gd_driver::clear,
      &gd_driver::write_mode_changed};
  for (std::size_t n = 0; n < std::size(called); ++n) {
    gd_driver table = gfx::kInertDriver;
    table.*called[n] = nullptr;
    EXPECT_FALSE(gfx::fills_called_slots(table)) << "case " << n;
  }
  gd_driver no_colour = gfx::kInertDriver;
  no_colour.set_color = nullptr;
  EXPECT_FALSE(gfx::fills_called_slots(no_colour));
  gd_driver no_background = gfx::kInertDriver;
  no_background.set_background = nullptr;
  EXPECT_FALSE(gfx::fills_called_slots(no_background));
  gd_driver no_enable = gfx::kInertDriver;
  no_enable.display_enable = nullptr;
  EXPECT_FALSE(gfx::fills_called_slots(no_enable));
  // The slots no entry calls are not looked at.
  gd_driver uncalled = gfx::kInertDriver;
  for (const auto slot : {&gd_driver::read_pixel, &gd_driver::show_page, &gd_driver::select_page,
                          &gd_driver::differs, &gd_driver::palette, &gd_driver::fill_left,
                          &gd_driver::skip_boundary, &gd_driver::skip_interior, &gd_driver::plane_read,
                          &gd_driver::plane_write})
    uncalled.*slot = nullptr;
  EXPECT_TRUE(gfx::fills_called_slots(uncalled));
}

}  // namespace
