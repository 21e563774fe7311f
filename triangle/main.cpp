// SPDX-License-Identifier: MIT
#include "host/run/run.h"
#include "triangle/main_flow.h"

// Hands the program's name, its description and triangle::main_flow to host::run_program, whose
// result becomes the exit status.
int main(int argc, char** argv) {
  return host::run_program(argc, argv,
                           {"sierpinski-triangle",
                            "Plays the chaos game: 50,000 random steps draw the Sierpinski triangle on\n"
                            "the Z-100's 640 x 480 interlaced screen."},
                           triangle::main_flow);
}
