// SPDX-License-Identifier: MIT
#include "explorer/main_flow.h"
#include "host/run/run.h"
#include "mandelbrot/description.h"

namespace {
// Computed at compile time and kept in static storage, so the pointer to it given below stays
// valid for the whole run.
constexpr mandelbrot::PictureDescription kPicture = mandelbrot::describe_picture<explorer::kScreen>();
}

int main(int argc, char** argv) {
  // main_flow is handed over uncalled; it returns 0 after a complete picture, while the stop key
  // leaves through rt_exit with 1.
  return host::run_program(argc, argv,
                           {"mandelbrot-explorer",
                            "Explores the Mandelbrot set in colour bands through the graphics library,\n"
                            "on the Z-100's 640 x 240 screen.",
                            &kPicture},
                           explorer::main_flow);
}
