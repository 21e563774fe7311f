// SPDX-License-Identifier: MIT
#include "host/explore/explore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/real.h"

namespace host {

namespace {

// A press that moves less than this many frame pixels is a click.
constexpr double kDragThreshold = 3.0;
// The most notches of the wheel taken at once: a zoom of 32 keeps every band
// corner within 20,480 pixels, a column or row the programs' 16-bit counts
// can name.
constexpr int kMostNotches = 5;

int floor_int(double v) { return platform::real_to_int32(std::floor(v)); }
int round_int(double v) { return platform::real_to_int32(std::round(v)); }

}  // namespace

PictureExplorer::PictureExplorer(const PictureDescription& picture, std::string program)
    : picture_(picture), program_(std::move(program)) {}

void PictureExplorer::look(bool picture_shown, uint32_t frame_width, uint32_t frame_height) {
  const PlaneRegion was = region_;
  shown_ = picture_shown && frame_width == picture_.frame_width && frame_height == picture_.frame_height &&
           picture_.region(region_);
  if (shown_) seen_ = true;
  if (!(region_ == was)) at_limit_ = false;
  if (!shown_) pressed_ = dragging_ = false;
}

bool PictureExplorer::inside(double x, double y) const {
  return x >= 0 && y >= 0 && x < double(picture_.frame_width) && y < double(picture_.frame_height);
}

void PictureExplorer::pointer(const PointerEvent& e) {
  switch (e.kind) {
    case PointerEvent::kLeave:
      pointer_in_ = false;
      return;
    case PointerEvent::kMove:
      x_ = e.x;
      y_ = e.y;
      pointer_in_ = true;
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
      if (std::max(std::fabs(e.x - press_x_), std::fabs(e.y - press_y_)) >= kDragThreshold) dragging_ = true;
      if (!dragging_) {
        const Band b = scaled(press_x_, press_y_, 0.5, true);
        zoom(picture_.band(region_, b.x, b.y, b.width, b.height));
        return;
      }
      dragging_ = false;
      const Band b = dragged(e.x, e.y);
      if (b.width >= 1 && b.height >= 1) zoom(picture_.band(region_, b.x, b.y, b.width, b.height));
      return;
    }
    case PointerEvent::kBack:
      pressed_ = dragging_ = false;  // and a drag begun is dropped
      go_back();
      return;
    case PointerEvent::kForward:
      pressed_ = dragging_ = false;
      go_forward();
      return;
    case PointerEvent::kPinch: {
      if (!shown_ || !inside(e.x, e.y) || pressed_ || !(e.scale > 0)) return;
      const double most = std::ldexp(1.0, kMostNotches);
      const Band b = scaled(e.x, e.y, 1 / std::clamp(e.scale, 1 / most, most), false);
      if (b.width >= 1 && b.height >= 1) zoom(picture_.band(region_, b.x, b.y, b.width, b.height));
      return;
    }
    case PointerEvent::kWheel: {
      if (!shown_ || !inside(e.x, e.y) || e.wheel == 0 || pressed_) return;
      const int notches = std::clamp(e.wheel, -kMostNotches, kMostNotches);
      const int px = floor_int(e.x), py = floor_int(e.y);
      // Out right after in (or in after out) at the same pixel: the region before, exactly.
      if (!before_.empty() && before_.back().wheel == -notches && before_.back().x == px && before_.back().y == py) {
        go_back();
        return;
      }
      const Band b = scaled(e.x, e.y, std::ldexp(1.0, -notches), false);
      if (b.width >= 1 && b.height >= 1)
        zoom(picture_.band(region_, b.x, b.y, b.width, b.height), notches, px, py);
      return;
    }
  }
}

namespace {
// The distance from |v| to the next larger number.
double unit_in_last_place(double v) {
  const double m = std::fabs(v);
  return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}
}  // namespace

bool PictureExplorer::separated(const PlaneRegion& r) const {
  const double a_step = r.SIDE / picture_.side_columns, b_step = r.SIDE / picture_.side_lines;
  const double a_most = std::max(std::fabs(r.ACORNER), std::fabs(r.ACORNER + r.SIDE));
  const double b_most = std::max(std::fabs(r.BCORNER), std::fabs(r.BCORNER + r.SIDE));
  return a_step >= kFewestUlps * unit_in_last_place(a_most) && b_step >= kFewestUlps * unit_in_last_place(b_most);
}

PlaneRegion PictureExplorer::deepest(const PlaneRegion& r) const {
  const double a = r.ACORNER + r.SIDE / 2, b = r.BCORNER + r.SIDE / 2;  // the centre
  double side = kFewestUlps * std::max(unit_in_last_place(a) * picture_.side_columns,
                                       unit_in_last_place(b) * picture_.side_lines);
  // The corners and the far edges, half a side out, may lie in a larger binade.
  PlaneRegion d{a - side / 2, b - side / 2, side};
  for (int i = 0; i < 64 && !separated(d); ++i) {
    side *= 1.25;
    d = {a - side / 2, b - side / 2, side};
  }
  return d;
}

void PictureExplorer::zoom(PlaneRegion r, int wheel, int x, int y) {
  at_limit_ = false;
  if (std::fabs(r.SIDE) < std::fabs(region_.SIDE) && !separated(r)) {
    r = deepest(r);
    if (std::fabs(r.SIDE) >= std::fabs(region_.SIDE)) {
      at_limit_ = true;  // this picture is as deep as the numbers go
      return;
    }
  }
  if (!picture_.answerable(r)) return;
  before_.push_back({region_, wheel, x, y});
  after_.clear();
  asked_ = r;
  asked_wheel_ = {wheel, x, y};
}

void PictureExplorer::go_back() { step(before_, after_); }
void PictureExplorer::go_forward() { step(after_, before_); }

void PictureExplorer::step(std::vector<Step>& from, std::vector<Step>& to) {
  if (!seen_ || from.empty()) return;
  const Step s = from.back();
  from.pop_back();
  to.push_back({region_, s.wheel, s.x, s.y});  // the wheel's step between the two, either way
  at_limit_ = false;
  asked_ = s.region;
  asked_wheel_ = {};
}

std::optional<std::string> PictureExplorer::take_request() {
  if (!asked_) return std::nullopt;
  const PlaneRegion r = *asked_;
  asked_.reset();
  taken_wheel_ = asked_wheel_;
  shown_ = false;  // until the new run shows its picture
  region_ = r;     // the region the new run draws: Back and Forward go from it
  return picture_.keys(r);
}

Band PictureExplorer::scaled(double x, double y, double scale, bool centred) const {
  const double width = picture_.side_columns * scale, height = picture_.side_lines * scale;
  const double left = centred ? x - width / 2 : x - x * scale;
  const double top = centred ? y - height / 2 : y - (y - picture_.side_top) * scale;
  return {round_int(left), round_int(top), round_int(width), round_int(height)};
}

Band PictureExplorer::dragged(double x, double y) const {
  const double shape = double(picture_.side_lines) / picture_.side_columns;  // lines a column
  const double dx = x - press_x_, dy = y - press_y_;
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
    const double wanted = std::isnormal(step) ? std::ceil(-std::log10(step)) + 1 : 17;
    const int digits = round_int(std::clamp(wanted, 1.0, 17.0));
    char point[96];
    std::snprintf(point, sizeof point, "  a = %.*f  b = %.*f", digits, a, digits, b);
    s += point;
  }
  if (at_limit_) s += "  - the zoom has reached the precision of the numbers";
  return s;
}

std::string PictureExplorer::command_line() const {
  if (!shown_) return {};
  // The key script holds no quote: a single-quoted word as it stands.
  return program_ + " --keys='" + picture_.keys(region_) + "'";
}

}  // namespace host
