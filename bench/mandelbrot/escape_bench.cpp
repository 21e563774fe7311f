// escape_count over whole default pictures: the direct build's 639 x 199 scan
// and the library build's 639 x 239.
#include <benchmark/benchmark.h>

#include "mandelbrot/escape.h"

namespace {

void picture(benchmark::State& state, double row_divisor, int rows) {
  const double side = 2.9, acorner = -2.0, bcorner = -1.25;
  const double a_step = side / 640.0, b_step = side / row_divisor;
  long iterations = 0;
  for (auto _ : state) {
    long sum = 0;
    for (int16_t j = 1; j <= rows; ++j)
      for (int16_t i = 1; i <= 639; ++i)
        sum += mandelbrot::escape_count(mandelbrot::plane_coordinate(i, a_step, acorner),
                                      mandelbrot::plane_coordinate(j, b_step, bcorner));
    benchmark::DoNotOptimize(sum);
    iterations = sum;
  }
  state.counters["points"] = 639.0 * rows;
  state.counters["steps"] = double(iterations);
  state.counters["ns/step"] = benchmark::Counter(double(iterations) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DirectPicture(benchmark::State& state) { picture(state, 225.0, 199); }
void BM_LibraryPicture(benchmark::State& state) { picture(state, 240.0, 239); }

}  // namespace

BENCHMARK(BM_DirectPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPicture)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
