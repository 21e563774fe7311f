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
  enum Kind { kMove, kPress, kRelease, kBack, kWheel, kLeave } kind;
  double x = 0, y = 0;  // in the frame's pixels
  int wheel = 0;        // > 0: zoom in, that many times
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
  // does nothing; the program's region is read from it when it is.
  void look(bool picture_shown, uint32_t frame_width, uint32_t frame_height);

  // One pointer event. A left drag outlines a band of the picture's shape
  // from where it started; its release asks for the band's region. A click
  // without a drag asks for the region of half the side centred on the point;
  // the wheel zooms in or out twice a notch, the point under the pointer
  // staying where it is; the back button drops a drag begun and asks for the
  // region before.
  void pointer(const PointerEvent& e);

  // The region asked for since the last call, as the keys to type; the
  // region it leaves becomes the one Back returns to (Back's own ask does
  // not). Nothing when none was asked.
  std::optional<std::string> take_request();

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
  void ask(const PlaneRegion& r, bool remember);
  // The band of `scale` times the side with frame point (x, y) at the same
  // place in it as in the side (or at its centre).
  Band scaled(double x, double y, double scale, bool centred) const;
  Band dragged(double x, double y) const;

  const PictureDescription& picture_;
  std::string program_;
  bool shown_ = false;
  PlaneRegion region_{};
  std::vector<PlaneRegion> before_;  // Back's regions, the last on top
  std::optional<PlaneRegion> asked_;
  bool pressed_ = false, dragging_ = false;
  double press_x_ = 0, press_y_ = 0, x_ = -1, y_ = -1;
  bool pointer_in_ = false;
};

}  // namespace host
