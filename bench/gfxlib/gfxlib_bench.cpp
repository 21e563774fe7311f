// Cost per pixel of gd_plot and gd_line_to on the Z-100 in 640 x 240, on the
// emulated machine, in every write mode (1, 2, 4 and 5 with the solid style
// and pattern of initialisation, 6 to 8 drawing nothing).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "gfxlib/gd.h"
#include "gfxlib/testing.h"
#include "platform/machine.h"

namespace {

uint16_t status;

// Runs `body` on a fresh machine with the library initialised.
template <typename Body>
void on_z100(benchmark::State& state, int16_t write_mode, Body body) {
  gfx::reset_for_test();
  platform::Machine machine({}, nullptr, nullptr);
  machine.run([&] {
    gd_init_display(2, 1, &status);
    gd_set_write_mode(write_mode, 0);
    body();
    return 0;
  });
  if (status != GD_OK) state.SkipWithError("drawing reported a status");
}

void BM_Plot(benchmark::State& state) {
  on_z100(state, int16_t(state.range(0)), [&] {
    int16_t x = 0, y = 0;
    for (auto _ : state) {
      gd_plot(x, y);
      if (++x == 640) {
        x = 0;
        if (++y == 240) y = 0;
      }
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Plot)->DenseRange(0, 8)->ArgName("mode");

// The explorer's two calls a point: the colour, then the plot, along rows.
void BM_SetColorAndPlot(benchmark::State& state) {
  on_z100(state, 0, [&] {
    int16_t x = 0, y = 0;
    for (auto _ : state) {
      gd_set_color(int16_t(x & 7));
      gd_plot(x, y);
      if (++x == 640) {
        x = 0;
        if (++y == 240) y = 0;
      }
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetColorAndPlot);

// Alternating long lines: horizontal, diagonal (x-major with a minor step at
// every other pixel) and vertical. Items are pixels drawn.
void BM_LineTo(benchmark::State& state) {
  struct Leg {
    int16_t x, y;
    int64_t pixels;
  };
  const Leg legs[] = {{639, 0, 639}, {0, 0, 639}, {639, 239, 639}, {639, 0, 239}, {0, 0, 639}};
  int64_t pixels = 0;
  on_z100(state, int16_t(state.range(0)), [&] {
    for (auto _ : state) {
      for (const Leg& leg : legs) gd_line_to(leg.x, leg.y);
      for (const Leg& leg : legs) pixels += leg.pixels;
    }
  });
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_LineTo)->DenseRange(0, 8)->ArgName("mode");

}  // namespace

BENCHMARK_MAIN();
