// SPDX-License-Identifier: MIT
// The displays the one monitor can show, and the adapters behind them: the
// Z-100's own video (planes, port D8h, CRT controller) and the IBM adapters a
// PC would carry (CGA, its 400-line extension, EGA). One row a display says
// how its picture is rendered, dumped and known to be drawn, and which display
// the monitor's switch turns to for it. The processor's reads and writes reach
// the adapters directly (platform/memory.h, platform/ports.h), dispatched at
// compile time; the table serves the monitor, the captures and the front ends.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/frame.h"
#include "platform/ibm/cga.h"
#include "platform/ibm/cga400.h"
#include "platform/ibm/ega.h"
#include "platform/z100/crtc.h"
#include "platform/z100/video.h"

namespace platform {

namespace ibm {
// The Z-100's own video or one of the IBM adapters; the index of its row.
enum class Display : uint8_t { kZ100, kCga, kCga400, kEga };
}  // namespace ibm

// The video hardware of the machine, one adapter each (a Machine is one).
struct Adapters {
  Video video;
  Crtc crtc;
  ibm::Cga cga;
  ibm::Cga400 cga400;
  ibm::Ega ega;
};

struct DisplayRow {
  ibm::Display display;
  const char* name;
  // Where the monitor's switch stands while it shows this display: the
  // 400-line adapter is the CGA's extension, shown while the CGA is.
  ibm::Display monitor;
  // The frame the monitor shows.
  void (*render)(const Adapters&, Frame& out);
  // The memory as a dump holds it.
  std::vector<uint8_t> (*memory)(const Adapters&);
  // True once a program has written its memory, other than through the console.
  bool (*drawn)(const Adapters&);
  // True while it shows a picture, not only the console's text: an IBM
  // adapter, shown only in graphics, always; the Z-100's planes when written
  // since the console last cleared the screen.
  bool (*picture)(const Adapters&);
};

inline constexpr DisplayRow kDisplays[] = {
    {ibm::Display::kZ100, "Z-100", ibm::Display::kZ100,
     [](const Adapters& a, Frame& out) { render_frame(a.video, a.crtc, out); },
     [](const Adapters& a) { return dump(a.video); }, [](const Adapters& a) { return a.video.drawn(); },
     [](const Adapters& a) { return a.video.drawn_since_clear(); }},
    {ibm::Display::kCga, "CGA", ibm::Display::kCga, [](const Adapters& a, Frame& out) { ibm::render(a.cga, out); },
     [](const Adapters& a) { return ibm::dump(a.cga); }, [](const Adapters& a) { return a.cga.drawn(); },
     [](const Adapters&) { return true; }},
    {ibm::Display::kCga400, "400-line", ibm::Display::kCga,
     [](const Adapters& a, Frame& out) { ibm::render(a.cga400, a.cga, out); },
     [](const Adapters& a) { return ibm::dump(a.cga400); }, [](const Adapters& a) { return a.cga400.drawn(); },
     [](const Adapters&) { return true; }},
    {ibm::Display::kEga, "EGA", ibm::Display::kEga, [](const Adapters& a, Frame& out) { ibm::render(a.ega, out); },
     [](const Adapters& a) { return ibm::dump(a.ega); }, [](const Adapters& a) { return a.ega.drawn(); },
     [](const Adapters&) { return true; }},
};

// Row n is display n.
static_assert([] {
  for (std::size_t n = 0; n < std::size(kDisplays); ++n)
    if (std::size_t(kDisplays[n].display) != n) return false;
  return true;
}());

constexpr const DisplayRow& display_row(ibm::Display d) { return kDisplays[std::size_t(d)]; }

}  // namespace platform
