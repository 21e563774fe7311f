// SPDX-License-Identifier: MIT
// What a program's main needs to run on the emulated machine: the machine
// options, the front end, the captures.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// A region of the plane as an explorer's dialogue takes it.
struct PlaneRegion {
  double ACORNER, BCORNER, SIDE;
};

// What an explorer tells the front ends about its picture, so that a pointer
// can explore it: where each frame pixel lies in the plane and how to have the
// program draw another region. The functions are the program's own; a front
// end only calls them.
struct PictureDescription {
  // The frame the picture is shown in; a front end acts only on frames of it.
  uint32_t frame_width, frame_height;
  // The frame pixels a region's side spans (its picture's own shape): from
  // column 0 and line side_top, side_columns wide and side_lines high.
  int side_top, side_columns, side_lines;
  // The region the running program settled on; false before its answers are in.
  bool (*region)(PlaneRegion& out);
  // The plane point (a, b) of frame pixel (x, y) in region r.
  void (*point)(const PlaneRegion& r, int x, int y, double& a, double& b);
  // The region whose picture fills the band with top-left frame pixel (x, y),
  // width x height pixels of the picture's own shape.
  PlaneRegion (*band)(const PlaneRegion& r, int x, int y, int width, int height);
  // Whether the program can be made to draw r.
  bool (*answerable)(const PlaneRegion& r);
  // The answer to the program's question as typed: the shortest text that
  // its number conversion reads back as `value`.
  std::string (*answer)(double value);
  // The key script (as --keys takes it) that makes the program draw r.
  std::string (*keys)(const PlaneRegion& r);
};

struct ProgramInfo {
  const char* name;     // as the user types it
  const char* summary;  // one line for --help
  const PictureDescription* picture = nullptr;  // an explorer's; null for other programs
  const char* operands = nullptr;  // the program's own words before the options, for --help ("[MODE]")
};

// Parses the machine options, starts the front end, runs main_flow on a fresh
// machine, takes the captures and gives the terminal back. Returns the exit
// status for main: the program's own, 2 for a bad option, 130 after Ctrl-C.
// A front end that explores the picture may have the program run again, on
// a fresh machine, with answers it types for it.
int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)());

}  // namespace host
