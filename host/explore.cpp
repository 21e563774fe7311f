// SPDX-License-Identifier: MIT
#include "host/explore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/real.h"

namespace host {

namespace {

// A press that moves less than this many frame pixels is a click.
constexpr double kDragThreshold = 3.0;
// The most notches of the wheel taken at once: a zoom of 16 keeps every band
// corner a column or row the programs' 16-bit counts can name.
constexpr int kMostNotches = 4;

// Floor, not truncation, finds the pixel that holds a position: -0.5 belongs to pixel -1, not 0.
int floor_int(double v) { return platform::real_to_int32(std::floor(v)); }
int round_int(double v) { return platform::real_to_int32(std::round(v)); }

}  // namespace

// The description is kept by reference, so it must outlive the explorer; the program name is the
// explorer's own.
PictureExplorer::PictureExplorer(const PictureDescription& picture, std::string program)
    : picture_(picture), program_(std::move(program)) {}

void PictureExplorer::look(bool picture_shown, uint32_t frame_width, uint32_t frame_height) {
  // The size tests come first, so region_ is read only for a frame whose pixels match the
  // description.
  shown_ = picture_shown && frame_width == picture_.frame_width && frame_height == picture_.frame_height &&
           picture_.region(region_);
  // A press begun on a picture that has gone must not finish as a request on the next one; Back's
  // regions are kept.
  if (!shown_) pressed_ = dragging_ = false;
}

bool PictureExplorer::inside(double x, double y) const {
  return x >= 0 && y >= 0 && x < double(picture_.frame_width) && y < double(picture_.frame_height);
}

void PictureExplorer::pointer(const PointerEvent& e) {
  switch (e.kind) {
    case PointerEvent::kLeave:
      // Only the point in the title goes: a press in progress and its last position stay, so the
      // drag can go on.
      pointer_in_ = false;
      return;
    case PointerEvent::kMove:
      x_ = e.x;
      y_ = e.y;
      pointer_in_ = true;
      // The larger of the two axis distances counts, so a move of (2, 2) is still a click. Once
      // set, dragging_ stays set even if the pointer comes back.
      if (pressed_ && std::max(std::fabs(e.x - press_x_), std::fabs(e.y - press_y_)) >= kDragThreshold)
        dragging_ = true;
      return;
    case PointerEvent::kPress:
      x_ = e.x;
      y_ = e.y;
      pointer_in_ = true;
      if (!shown_ || !inside(e.x, e.y)) return;
      pressed_ = true;
      dragging_ = false;
      press_x_ = e.x;
      press_y_ = e.y;
      return;
    case PointerEvent::kRelease: {
      if (!pressed_) return;
      pressed_ = false;
      // Tested again because the release may lie farther away than the last move reported.
      if (std::max(std::fabs(e.x - press_x_), std::fabs(e.y - press_y_)) >= kDragThreshold) dragging_ = true;
      if (!dragging_) {
        const Band b = scaled(press_x_, press_y_, 0.5, true);
        ask(picture_.band(region_, b.x, b.y, b.width, b.height), true);
        return;
      }
      dragging_ = false;
      const Band b = dragged(e.x, e.y);
      // A drag brought back to its start rounds to an empty band and asks for nothing.
      if (b.width >= 1 && b.height >= 1) ask(picture_.band(region_, b.x, b.y, b.width, b.height), true);
      return;
    }
    case PointerEvent::kBack: {
      pressed_ = dragging_ = false;  // and a drag begun is dropped
      if (!shown_ || before_.empty()) return;
      // A copy, since ask pops the element while its parameter still refers to the region.
      const PlaneRegion r = before_.back();  // ask takes it off the stack
      ask(r, false);
      return;
    }
    case PointerEvent::kWheel: {
      if (!shown_ || !inside(e.x, e.y) || e.wheel == 0 || pressed_) return;
      const int notches = std::clamp(e.wheel, -kMostNotches, kMostNotches);
      // Each notch halves or doubles the side: 2 gives a scale of 0.25, -1 gives 2.
      const Band b = scaled(e.x, e.y, std::ldexp(1.0, -notches), false);
      if (b.width >= 1 && b.height >= 1) ask(picture_.band(region_, b.x, b.y, b.width, b.height), true);
      return;
    }
  }
}

void PictureExplorer::ask(const PlaneRegion& r, bool remember) {
  // A region that is refused leaves both the history and any request already waiting untouched.
  if (!picture_.answerable(r)) return;
  if (remember)
    before_.push_back(region_);
  else
    before_.pop_back();
  asked_ = r;
}

std::optional<std::string> PictureExplorer::take_request() {
  if (!asked_) return std::nullopt;
  const PlaneRegion r = *asked_;
  asked_.reset();
  // Presses, the wheel and Back are ignored from here until look finds a picture again.
  shown_ = false;  // until the new run shows its picture
  return picture_.keys(r);
}

Band PictureExplorer::scaled(double x, double y, double scale, bool centred) const {
  const double width = picture_.side_columns * scale, height = picture_.side_lines * scale;
  // Uncentred, the point keeps its fraction of the side: x = 100 at scale 0.5 gives left = 50, so
  // the point is 50 columns into a band half as wide.
  const double left = centred ? x - width / 2 : x - x * scale;
  const double top = centred ? y - height / 2 : y - (y - picture_.side_top) * scale;
  return {round_int(left), round_int(top), round_int(width), round_int(height)};
}

Band PictureExplorer::dragged(double x, double y) const {
  const double shape = double(picture_.side_lines) / picture_.side_columns;  // lines a column
  const double dx = x - press_x_, dy = y - press_y_;
  // The axis that reaches farther, measured in columns, sets the size. With a side of 400 by 200,
  // a drag of (-40, 30) gives max(40, 60) = 60 columns and 30 lines, extending left and down from
  // the press.
  const double width = std::max(std::fabs(dx), std::fabs(dy) / shape);
  const int w = round_int(width), h = round_int(width * shape);
  const int px = floor_int(press_x_), py = floor_int(press_y_);
  return {dx >= 0 ? px : px - w, dy >= 0 ? py : py - h, w, h};
}

std::optional<Band> PictureExplorer::band() const {
  if (!dragging_ || !pressed_) return std::nullopt;
  return dragged(x_, y_);
}

std::optional<PlaneRegion> PictureExplorer::region() const {
  if (!shown_) return std::nullopt;
  return region_;
}

std::string PictureExplorer::status() const {
  if (!shown_) return {};
  std::string s = "ACORNER " + picture_.answer(region_.ACORNER) + "  BCORNER " + picture_.answer(region_.BCORNER) +
                  "  SIDE " + picture_.answer(region_.SIDE);
  if (pointer_in_ && inside(x_, y_)) {
    double a = 0, b = 0;
    picture_.point(region_, floor_int(x_), floor_int(y_), a, b);
    // Decimals enough to tell one pixel's point from the next one's.
    const double step = std::fabs(region_.SIDE) / picture_.side_columns;
    // A side of 3 over 400 columns steps by 0.0075: -log10 is about 2.1, so 3 + 1 = 4 decimals. A
    // zero, subnormal or non-finite step has no usable logarithm and takes 17.
    const double wanted = std::isnormal(step) ? std::ceil(-std::log10(step)) + 1 : 17;
    const int digits = round_int(std::clamp(wanted, 1.0, 17.0));
    char point[96];
    std::snprintf(point, sizeof point, "  a = %.*f  b = %.*f", digits, a, digits, b);
    s += point;
  }
  return s;
}

// Built from the region on show, not from one asked for but not yet drawn.
std::string PictureExplorer::command_line() const {
  if (!shown_) return {};
  // The key script holds no quote: a single-quoted word as it stands.
  return program_ + " --keys='" + picture_.keys(region_) + "'";
}

}  // namespace host
