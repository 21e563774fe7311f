// SPDX-License-Identifier: MIT
#include "mandelbrot/dialogue.h"

#include <cmath>

#include "mandelbrot/picture.h"
#include "platform/dos/dos.h"
#include "platform/run_state.h"
#include "platform/dos/runtime.h"

namespace mandelbrot {

using platform::real;

namespace {

constexpr const char* kBanner[] = {
    "\tExplore the Mandelbrot Set\n",
    "\t\tVersion (12.31.1989 B&W)\n",
    "\tUses an 8087 Numerical Processor if present.\n",
    "\n",
    "The default settings are:\n",
    "Lambda: ACORNER = -2.0 BCORNER = -1.25\n",
    "SIDE = 2.9 they will locate the Mandelbrot Set.\n",
    "Various values of SIDE will magnify or reduce that image.\n",
    "Smaller SIDES will enlarge the image.\n",
    "To stop the program type Z.\n",
    "\n",
    "Depress any key to continue\n",
};

// One answer: the whole line the console's line input takes, so a long
// number keeps its value and nothing of it is left for the next prompt.
real ask(const char* prompt, real fallback, const char* echo) {
  platform::rt_printf("%s", prompt);
  char answer[platform::kLineMax + 1];
  if (!platform::rt_read_line(answer, sizeof answer)) answer[0] = '\0';  // end of input: empty
  real value = platform::rt_strtod(answer);
  // Zero (of either sign), no number, an infinity or a NaN: the default.
  if (value == 0.0 || !std::isfinite(value)) value = fallback;
  platform::rt_printf(echo, value);
  return value;
}

// The answers of this run's dialogue, for the front ends (asked_region).
struct Answers {
  Region asked;
  bool answered = false;
};
platform::RunState<Answers> answers;

}  // namespace

void show_banner() {
  answers.answered = false;
  for (const char* line : kBanner) platform::rt_printf("%s", line);
  platform::rt_getch();
}

void ask_parameters(Parameters& p) {
  p.ACORNER = ask("Enter ACORNER", -2.0, "ACORNER is %20.6f\n");
  p.BCORNER = ask("\nEnter BCORNER", -1.25, "BCORNER is %20.6f\n");
  p.SIDE = ask("\nEnter SIDE", 2.9, "SIDE is %20.6f\n");
  answers.asked = {p.ACORNER, p.BCORNER, p.SIDE};
  answers.answered = true;
}

bool asked_region(Region& out) {
  if (answers.answered) out = answers.asked;
  return answers.answered;
}

uint8_t wait_to_continue() {
  platform::rt_printf("depress any key to continue");
  return platform::rt_getch();
}

}  // namespace mandelbrot
