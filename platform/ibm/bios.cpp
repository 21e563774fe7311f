// SPDX-License-Identifier: MIT
// The BIOS video service (int 10h): set mode, select active page, write dot.
// It programs the adapters' registers itself, not through port writes, so the
// port log holds only what the program wrote.
#include "platform/bios.h"

#include <array>

#include "platform/machine.h"

namespace platform {

namespace {

using ibm::Cga;
using ibm::Ega;

constexpr uint8_t kSetMode = 0x00, kSelectPage = 0x05, kWriteDot = 0x0C;
constexpr uint8_t kXorDot = 0x80;  // write dot: AL bit 7 combines by exclusive-or

// CGA CRT controller R0-R11 for each kind of mode (R8 2: not interlaced).
constexpr std::array<uint8_t, 12> kCrtc40 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr std::array<uint8_t, 12> kCrtc80 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07};
constexpr std::array<uint8_t, 12> kCrtcGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06,
                                                   0x64, 0x70, 0x02, 0x01, 0x06, 0x07};

struct CgaMode {
  uint8_t mode_control;
  uint8_t colour_select;
  const std::array<uint8_t, 12>* crtc;
  uint16_t page_bytes;  // text: one display page; graphics: the whole screen
  uint8_t pages;
};
// Modes 00h-06h: 40 x 25 and 80 x 25 text, black-and-white and colour;
// 320 x 200 colour and black-and-white; 640 x 200.
constexpr std::array<CgaMode, 7> kCgaModes = {{
    {0x2C, 0x30, &kCrtc40, 0x0800, 8},
    {0x28, 0x30, &kCrtc40, 0x0800, 8},
    {0x2D, 0x30, &kCrtc80, 0x1000, 4},
    {0x29, 0x30, &kCrtc80, 0x1000, 4},
    {0x2A, 0x30, &kCrtcGraphics, 0x4000, 1},
    {0x2E, 0x30, &kCrtcGraphics, 0x4000, 1},
    {0x1E, 0x3F, &kCrtcGraphics, 0x4000, 1},
}};

struct EgaMode {
  uint8_t mode;
  uint16_t width, height, bytes_per_row;
  uint16_t page_bytes;
  uint8_t pages;
  uint8_t misc;
  std::array<uint8_t, 5> sequencer;
  std::array<uint8_t, 25> crtc;
};
// 0Dh 320 x 200, 0Eh 640 x 200, 10h 640 x 350, sixteen colours each.
constexpr std::array<EgaMode, 3> kEgaModes = {{
    {0x0D, 320, 200, 40, 0x2000, 8, 0x23, {0x03, 0x0B, 0x0F, 0x00, 0x06},
     {0x37, 0x27, 0x2D, 0x37, 0x31, 0x15, 0x04, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xE1, 0x24, 0xC7, 0x14, 0x00, 0xE0, 0xF0, 0xE3, 0xFF}},
    {0x0E, 640, 200, 80, 0x4000, 4, 0x23, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x70, 0x4F, 0x59, 0x2D, 0x5E, 0x06, 0x04, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xE1, 0x24, 0xC7, 0x28, 0x00, 0xE0, 0xF0, 0xE3, 0xFF}},
    {0x10, 640, 350, 80, 0x8000, 2, 0xA7, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x5E, 0x2B, 0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF}},
}};
constexpr std::array<uint8_t, 9> kEgaGraphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
// The sixteen colours of a colour monitor, then mode control, overscan,
// colour plane enable and panning.
constexpr std::array<uint8_t, 20> kEgaAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39,
                                                    0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00};

const CgaMode* cga_mode(uint8_t mode) { return mode < kCgaModes.size() ? &kCgaModes[mode] : nullptr; }
const EgaMode* ega_mode(uint8_t mode) {
  for (const EgaMode& e : kEgaModes)
    if (e.mode == mode) return &e;
  return nullptr;
}
bool is_cga_graphics(uint8_t mode) { return mode >= 0x04 && mode <= 0x06; }

void set_cga_mode(Machine& m, uint8_t mode, const CgaMode& c) {
  Cga& cga = m.cga;
  cga.set_colour_select(c.colour_select);
  for (std::size_t n = 0; n < c.crtc->size(); ++n) cga.crtc.set(n, (*c.crtc)[n]);
  cga.crtc.set(12, 0);
  cga.crtc.set(13, 0);
  // Text: spaces in light grey on black; graphics: every pixel colour 0.
  if (is_cga_graphics(mode)) {
    cga.memory().fill(0);
  } else {
    for (std::size_t i = 0; i < ibm::kCgaMemorySize; i += 2) {
      cga.memory()[i] = 0x20;
      cga.memory()[i + 1] = 0x07;
    }
  }
  m.cga400.set_control(0);
  cga.set_mode(c.mode_control);
  // A text mode hands the monitor back to the Z-100 console.
  m.show(is_cga_graphics(mode) ? ibm::Display::kCga : ibm::Display::kZ100);
}

void set_ega_mode(Machine& m, const EgaMode& e) {
  Ega& ega = m.ega;
  ega.clear_planes();
  for (std::size_t n = 0; n < e.sequencer.size(); ++n) ega.sequencer.set(n, e.sequencer[n]);
  for (std::size_t n = 0; n < e.crtc.size(); ++n) ega.crtc.set(n, e.crtc[n]);
  for (std::size_t n = 0; n < kEgaGraphics.size(); ++n) ega.graphics.set(n, kEgaGraphics[n]);
  for (std::size_t n = 0; n < kEgaAttributes.size(); ++n) ega.set_attribute(n, kEgaAttributes[n]);
  ega.set_attribute_index(ibm::ega_attr::kPaletteSource);
  ega.input_status();  // the attribute controller expects an index again
  ega.set_misc(e.misc);
  m.show(ibm::Display::kEga);
}

void set_mode(Machine& m, uint8_t mode) {
  const CgaMode* c = cga_mode(mode);
  const EgaMode* e = ega_mode(mode);
  if (!c && !e) return;  // a mode the adapters here do not have: nothing changes
  // Setting a mode clears the adapter: a picture it shows is captured before it goes.
  const ibm::Display shown = m.shown();
  const bool shown_here = c ? shown == ibm::Display::kCga || shown == ibm::Display::kCga400
                            : shown == ibm::Display::kEga;
  if (shown_here && m.drawn()) m.capture_moment();
  m.bios.mode = mode;
  m.bios.page = 0;
  if (c) set_cga_mode(m, mode, *c);
  else set_ega_mode(m, *e);
}

void select_page(Machine& m, uint8_t page) {
  if (const CgaMode* c = cga_mode(m.bios.mode)) {
    if (page >= c->pages) return;
    const uint16_t start = uint16_t(page * c->page_bytes / 2);  // the CGA counts its start in words
    m.cga.crtc.set(12, uint8_t(start >> 8));
    m.cga.crtc.set(13, uint8_t(start));
  } else if (const EgaMode* e = ega_mode(m.bios.mode)) {
    if (page >= e->pages) return;
    const uint16_t start = uint16_t(page * e->page_bytes);
    m.ega.crtc.set(ibm::ega_crtc::kStartHigh, uint8_t(start >> 8));
    m.ega.crtc.set(ibm::ega_crtc::kStartLow, uint8_t(start));
  } else {
    return;
  }
  m.bios.page = page;
}

// A dot in the CGA's interleaved screen: even rows from offset 0, odd rows from 2000h.
void cga_dot(Cga& cga, const BiosRegs& r, unsigned bits) {
  const unsigned width = bits == 2 ? 320 : 640;
  if (r.cx >= width || r.dx >= 200) return;
  const unsigned per_byte = 8 / bits;
  const uint16_t offset = uint16_t((r.dx & 1) * 0x2000 + (r.dx >> 1) * 80 + r.cx / per_byte);
  const unsigned shift = 8 - bits - (r.cx % per_byte) * bits;
  const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
  const uint8_t colour = uint8_t((r.al << shift) & mask);
  uint8_t& byte = cga.memory()[offset];
  byte = (r.al & kXorDot) ? uint8_t(byte ^ colour) : uint8_t((byte & ~mask) | colour);
  cga.mark_drawn();
}

// A dot in all four EGA planes at once, on the page BH names.
void ega_dot(Ega& ega, const EgaMode& e, const BiosRegs& r) {
  if (r.bh >= e.pages || r.cx >= e.width || r.dx >= e.height) return;
  const uint16_t offset = uint16_t(r.bh * e.page_bytes + r.dx * e.bytes_per_row + r.cx / 8);
  const uint32_t bit = (0x80u >> (r.cx & 7)) * 0x01010101u;
  const uint32_t colour = Ega::expand(r.al) & bit;
  uint32_t& cell = ega.cell(offset);
  cell = (r.al & kXorDot) ? cell ^ colour : (cell & ~bit) | colour;
  ega.mark_drawn();
}

void write_dot(Machine& m, const BiosRegs& r) {
  switch (m.bios.mode) {
    case 0x04:
    case 0x05: cga_dot(m.cga, r, 2); break;
    case 0x06: cga_dot(m.cga, r, 1); break;
    case 0x0D: ega_dot(m.ega, kEgaModes[0], r); break;
    case 0x0E: ega_dot(m.ega, kEgaModes[1], r); break;
    case 0x10: ega_dot(m.ega, kEgaModes[2], r); break;
    default: break;  // text modes, and no mode set: there are no dots to write
  }
}

}  // namespace

void bios_video(BiosRegs& r) {
  Machine& m = machine();
  if (m.kept_logs()) m.bios_log.push_back(r);
  switch (r.ah) {
    case kSetMode: set_mode(m, r.al); break;
    case kSelectPage: select_page(m, r.al); break;
    case kWriteDot: write_dot(m, r); break;
    default: break;  // the service's other functions are not provided: nothing changes
  }
}

}  // namespace platform
