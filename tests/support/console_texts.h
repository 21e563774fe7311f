// SPDX-License-Identifier: MIT
// Test support: the programs' console texts, as they reach standard output
// (each line feed as CR LF), written out once for every test that checks them.
#pragma once
#include <string>

namespace testing_support {

// The explorers' banner, shared by both builds.
inline const std::string kExplorerBanner =
    "\tExplore the Mandelbrot Set\r\n"
    "\t\tVersion (12.31.1989 B&W)\r\n"
    "\tUses an 8087 Numerical Processor if present.\r\n"
    "\r\n"
    "The default settings are:\r\n"
    "Lambda: ACORNER = -2.0 BCORNER = -1.25\r\n"
    "SIDE = 2.9 they will locate the Mandelbrot Set.\r\n"
    "Various values of SIDE will magnify or reduce that image.\r\n"
    "Smaller SIDES will enlarge the image.\r\n"
    "To stop the program type Z.\r\n"
    "\r\n"
    "Depress any key to continue\r\n";

inline const std::string kKeyWait = "depress any key to continue";

// The three prompts and echoes when the answers are redirected (not echoed);
// each value is the 20-character field of the echo.
inline std::string explorer_dialogue(const char* a, const char* b, const char* side) {
  return std::string("Enter ACORNER") + "ACORNER is " + a + "\r\n" + "\r\nEnter BCORNER" + "BCORNER is " + b +
         "\r\n" + "\r\nEnter SIDE" + "SIDE is " + side + "\r\n";
}
inline const std::string kDefaultDialogue =
    explorer_dialogue("           -2.000000", "           -1.250000", "            2.900000");

inline const std::string kTriangleBanner =
    "\x1b" "E" "This program will make a FRACTAL SIERPINSKI TRIANGLE from 50,000 random numbers\r\n"
    "The terminal will BEEP when through.\r\n"
    "Depress `Z' to stop the program.\r\n"
    "Press any key to continue:\r\n";

// The Z-100 driver's console sequences: cursor off as graphics start; reset,
// white on black, clear screen as they end.
inline const std::string kGraphicsStart = "\x1bx5";
inline const std::string kClose = "\x1bz\x1bm70\x1b" "E";

}  // namespace testing_support
