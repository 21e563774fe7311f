// SPDX-License-Identifier: MIT
#include "explorer/main_flow.h"
#include "host/run.h"

int main(int argc, char** argv) {
  return host::run_program(argc, argv,
                           {"mandelbrot-explorer",
                            "Explores the Mandelbrot set in colour bands through the graphics library, on the "
                            "Z-100's 640 x 240 screen."},
                           explorer::main_flow);
}
