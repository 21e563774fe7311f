// SPDX-License-Identifier: MIT
// Exploring an explorer's picture with a pointer, apart from any window
// system: the pointer's events in, the title's words, the band to outline and
// the region to draw next out. A front end with a pointer (the window) feeds
// it and runs the program again for the region it asks for.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mandelbrot/description.h"

namespace host {

using PictureDescription = mandelbrot::PictureDescription;
using PlaneRegion = mandelbrot::Region;  // a region of the plane as an explorer's dialogue takes it

struct PointerEvent {
  enum Kind { kMove, kPress, kRelease, kBack, kWheel, kLeave, kForward, kPinch } kind;
  double x = 0, y = 0;  // in the frame's pixels (a pinch's: its centre where it began)
  int wheel = 0;        // > 0: zoom in, that many times
  double scale = 1;     // a pinch's: the fingers' distance at its end over that at its start
};

// A band over the frame, in its pixels.
struct Band {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Band&) const = default;
};

class PictureExplorer {
 public:
  PictureExplorer(const PictureDescription& picture, std::string program);

  // What is on show at a look: whether the picture is (the machine shows a
  // picture in a frame of the picture's size). While it is not, the pointer
  // zooms nothing; the program's region is read from it when it is.
  void look(bool picture_shown, uint32_t frame_width, uint32_t frame_height);

  // One pointer event. A left drag outlines a band of the picture's shape
  // from where it started; its release asks for the band's region. A click
  // without a drag asks for the region of half the side centred on the point;
  // a pinch zooms by its scale about its centre, as the wheel does about
  // the pointer; the wheel zooms in or out twice a notch, the point under the pointer
  // staying where it is, and a notch that undoes the one before at the same
  // point goes back to exactly its region; the back button drops a drag
  // begun and asks for the region before, the forward button for the one
  // Back left. Back and forward need no picture on show, only one seen: an
  // exploration outlives the program's end. A zoom stops at the precision of
  // the numbers (separated(), below): one that would go deeper goes to the
  // deepest region there is about its centre, or, from there, is not made
  // and the status says so.
  void pointer(const PointerEvent& e);

  // The region asked for since the last call, as the keys to type. Nothing
  // when none was asked.
  std::optional<std::string> take_request();
  // The wheel's notches and frame pixel of the zoom take_request last gave
  // (notches 0: not the wheel's, or not a zoom), for a host that keeps the
  // exploration's history itself (the page, in its own history).
  struct WheelStep {
    int notches = 0, x = 0, y = 0;
  };
  WheelStep taken_wheel() const { return taken_wheel_; }

  // Whether a picture of r, drawn with the program's steps (its side over
  // the columns and over the lines it spans), puts each column and each row
  // on a point of its own: each step at least kFewestUlps units in the last
  // place of the largest coordinate on its axis. Four keeps every rounded
  // point at least three units from the next and their spacing even to a
  // quarter of a step, so the picture shows no streaks or blocks.
  static constexpr double kFewestUlps = 4;
  bool separated(const PlaneRegion& r) const;

  // The band being dragged, if any.
  std::optional<Band> band() const;

  // For the title: the region (ACORNER ... BCORNER ... SIDE ...) and the
  // plane point under the pointer (a = ...  b = ..., digits enough for the
  // pixel's step); empty while no picture is on show.
  std::string status() const;

  // The command line that draws the region shown, shell-quoted; empty while
  // no picture is on show.
  std::string command_line() const;

  // The region on show, when one is.
  std::optional<PlaneRegion> region() const;

 private:
  bool inside(double x, double y) const;
  // A zoom to r (the wheel's notches and pixel when the wheel made it).
  void zoom(PlaneRegion r, int wheel = 0, int x = 0, int y = 0);
  void go_back();
  void go_forward();
  struct Step;
  // The region on top of `from` is asked for; the one it leaves goes on top of `to`.
  void step(std::vector<Step>& from, std::vector<Step>& to);
  // The deepest region about r's centre that the numbers separate.
  PlaneRegion deepest(const PlaneRegion& r) const;
  // The band of `scale` times the side with frame point (x, y) at the same
  // place in it as in the side (or at its centre).
  Band scaled(double x, double y, double scale, bool centred) const;
  Band dragged(double x, double y) const;

  const PictureDescription& picture_;
  std::string program_;
  bool shown_ = false;
  PlaneRegion region_{};
  // A region left, with the wheel's notches and pixel that left it (0: not the wheel).
  struct Step {
    PlaneRegion region;
    int wheel = 0, x = 0, y = 0;
  };
  std::vector<Step> before_;  // Back's regions, the last on top
  std::vector<Step> after_;   // Forward's: what Back left, the last on top
  bool seen_ = false;         // a picture's region has been seen
  bool at_limit_ = false;     // the last zoom was refused at the numbers' precision
  std::optional<PlaneRegion> asked_;
  WheelStep asked_wheel_, taken_wheel_;
  bool pressed_ = false, dragging_ = false;
  double press_x_ = 0, press_y_ = 0, x_ = -1, y_ = -1;
  bool pointer_in_ = false;
};

}  // namespace host
