// SPDX-License-Identifier: MIT
// The page's counting workers seen from the program: a picture's rows are
// handed to the page, which has its workers count them and writes each row
// into the picture's memory when the program gives up its thread.
#include "web/counting.h"

#include <emscripten.h>

#include "mandelbrot/counts_ahead.h"

namespace web {

namespace {

// The page's side (page.js documents each member).
EM_JS(int, page_counts_start,
      (const double* a, int columns, const double* b, int rows, uint8_t* counts, uint32_t* ready),
      { return Module.page.countsStart(a, columns, b, rows, counts, ready); });
EM_ASYNC_JS(void, page_counts_collect, (int own), { await Module.page.countsCollect(own); });
EM_JS(void, page_counts_stop, (), { Module.page.countsStop(); });

class PageCounting final : public mandelbrot::CountsElsewhere {
 public:
  bool start(const mandelbrot::real* a, int columns, const mandelbrot::real* b, int rows, uint8_t* counts,
             std::atomic<uint32_t>* ready) override {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the page sets a row's flag as a 32-bit word");
    return page_counts_start(a, columns, b, rows, counts, reinterpret_cast<uint32_t*>(ready)) != 0;
  }
  void collect(int own) override { page_counts_collect(own); }
  void stop() override { page_counts_stop(); }
};

}  // namespace

mandelbrot::CountsElsewhere& page_counting() {
  static PageCounting counting;
  return counting;
}

}  // namespace web
