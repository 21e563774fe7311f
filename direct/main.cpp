// SPDX-License-Identifier: MIT
#include "direct/main_flow.h"
#include "host/run/run.h"
#include "mandelbrot/description.h"

namespace {
// Built at compile time from direct::kScreen; static storage keeps the address handed to
// run_program valid for the whole run.
constexpr mandelbrot::PictureDescription kPicture = mandelbrot::describe_picture<direct::kScreen>();
}

int main(int argc, char** argv) {
  // The operand form and its check, which follow the picture in ProgramInfo, are left at their
  // defaults.
  return host::run_program(argc, argv,
                           {"mandelbrot-direct",
                            "Explores the Mandelbrot set in black and white, writing the Z-100's video\n"
                            "planes directly.",
                            &kPicture},
                           direct::main_flow);
}
