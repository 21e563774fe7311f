// SPDX-License-Identifier: MIT
#include "direct/main_flow.h"
#include "host/run.h"

int main(int argc, char** argv) {
  return host::run_program(argc, argv,
                           {"mandelbrot-direct",
                            "Explores the Mandelbrot set in black and white, writing the Z-100's video planes directly."},
                           direct::main_flow);
}
