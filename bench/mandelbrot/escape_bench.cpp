// SPDX-License-Identifier: MIT
// Escape counts over whole default pictures: the direct build's 639 x 199 scan
// and the library build's 639 x 239, point by point with escape_count; the
// library build's also with the vector path on one thread, and ahead of the
// main flow on the worker pool (start, every count asked in scan order, end).
#include <benchmark/benchmark.h>

#include <vector>

#include "mandelbrot/counts_ahead.h"
#include "mandelbrot/escape_row.h"

namespace {

constexpr double kSide = 2.9, kAcorner = -2.0, kBcorner = -1.25;

mandelbrot::Parameters defaults(double row_divisor) {
  mandelbrot::Parameters p;
  p.a_step = kSide / 640.0;
  p.b_step = kSide / row_divisor;
  return p;
}

// ns/step: the time of one point's step, over every step the picture takes.
void count_steps(benchmark::State& state, long steps, int rows) {
  state.counters["points"] = 639.0 * rows;
  state.counters["steps"] = double(steps);
  state.counters["ns/step"] = benchmark::Counter(double(steps) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void picture(benchmark::State& state, double row_divisor, int rows) {
  const mandelbrot::Parameters p = defaults(row_divisor);
  long steps = 0;
  for (auto _ : state) {
    long sum = 0;
    for (int16_t j = 1; j <= rows; ++j)
      for (int16_t i = 1; i <= 639; ++i)
        sum += mandelbrot::escape_count(mandelbrot::plane_coordinate(i, p.a_step, kAcorner),
                                        mandelbrot::plane_coordinate(j, p.b_step, kBcorner));
    benchmark::DoNotOptimize(sum);
    steps = sum;
  }
  count_steps(state, steps, rows);
}

void BM_DirectPicture(benchmark::State& state) { picture(state, 225.0, 199); }
void BM_LibraryPicture(benchmark::State& state) { picture(state, 240.0, 239); }

void BM_LibraryPictureVector(benchmark::State& state) {
  if (!mandelbrot::have_vector_counts()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  const mandelbrot::Parameters p = defaults(240.0);
  std::vector<double> a;
  for (int16_t i = 1; i <= 639; ++i) a.push_back(mandelbrot::plane_coordinate(i, p.a_step, kAcorner));
  std::vector<int16_t> counts(639);
  long steps = 0;
  for (auto _ : state) {
    long sum = 0;
    for (int16_t j = 1; j <= 239; ++j) {
      mandelbrot::escape_count_row_vector(a.data(), 639, mandelbrot::plane_coordinate(j, p.b_step, kBcorner),
                                          counts.data());
      for (const int16_t c : counts) sum += c;
    }
    benchmark::DoNotOptimize(sum);
    steps = sum;
  }
  count_steps(state, steps, 239);
}

void BM_LibraryPictureAhead(benchmark::State& state) {
  const mandelbrot::Parameters p = defaults(240.0);
  const unsigned workers = state.range(0) < 0 ? mandelbrot::CountsAhead::default_workers() : unsigned(state.range(0));
  long steps = 0;
  for (auto _ : state) {
    mandelbrot::CountsAhead counts(p, 639, 239, workers);
    long sum = 0;
    for (int16_t j = 1; j <= 239; ++j)
      for (int16_t i = 1; i <= 639; ++i) sum += counts.at(i, j);
    benchmark::DoNotOptimize(sum);
    steps = sum;
  }
  state.counters["workers"] = workers;
  count_steps(state, steps, 239);
}

}  // namespace

BENCHMARK(BM_DirectPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPictureVector)->Unit(benchmark::kMillisecond);
// -1: the default number of workers; 0: counted on the asking thread.
BENCHMARK(BM_LibraryPictureAhead)->Arg(-1)->Arg(0)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
