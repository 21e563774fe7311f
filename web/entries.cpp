// SPDX-License-Identifier: MIT
// The programs the page offers, each entered as its own main would be: the
// page's choice and its URL's options become the command line. Each program's
// main is compiled under its own name (see CMakeLists.txt), so one module
// holds them all.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mandelbrot/counts_ahead.h"
#include "mandelbrot/escape_row.h"
#include "web/counting.h"

int mandelbrot_explorer_main(int argc, char** argv);
int mandelbrot_direct_main(int argc, char** argv);
int sierpinski_triangle_main(int argc, char** argv);
int gfx_example_main(int argc, char** argv);

namespace {

struct Entry {
  std::string_view name;
  int (*main)(int, char**);
};

constexpr Entry kEntries[] = {
    {"mandelbrot-explorer", mandelbrot_explorer_main},
    {"mandelbrot-direct", mandelbrot_direct_main},
    {"sierpinski-triangle", sierpinski_triangle_main},
    {"gfx-example", gfx_example_main},
};

// Status for a program the page does not have, as a bad option's.
constexpr int kUnknownProgram = 2;

}  // namespace

// Runs the program `name` with `count` options; returns its exit status. The
// page calls it asynchronously: the program gives the browser its thread back
// at its turns and key waits.
extern "C" EMSCRIPTEN_KEEPALIVE int web_run(const char* name, int count, char** options) {
  for (const Entry& entry : kEntries) {
    if (entry.name != name) continue;
    std::string program(entry.name);
    std::vector<char*> argv{program.data()};
    argv.insert(argv.end(), options, options + count);
    argv.push_back(nullptr);
    // The explorers' pictures are counted beside the program by the page's
    // workers where it has them.
    mandelbrot::set_counts_elsewhere(&web::page_counting());
    const int status = entry.main(int(argv.size() - 1), argv.data());
    mandelbrot::set_counts_elsewhere(nullptr);
    return status;
  }
  return kUnknownProgram;
}

// The escape counts of n points of one row, as the page's pictures count
// them (escape_count_row, with the module's vector path): out[k] for the
// point (a[k], b). Returns whether the vector path made them. For checking
// the page's counts against the escape rule.
extern "C" EMSCRIPTEN_KEEPALIVE int web_escape_counts(const double* a, int n, double b, int16_t* out) {
  mandelbrot::escape_count_row(a, n, b, out);
  return mandelbrot::have_vector_counts() ? 1 : 0;
}
