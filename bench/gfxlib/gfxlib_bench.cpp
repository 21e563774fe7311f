// SPDX-License-Identifier: MIT
// Cost per pixel of gd_plot and gd_line_to on every mode of the library's
// list (examples/modes.h), on the emulated machine: the first, the Z-100 in
// 640 x 240, in every write mode (1, 2, 4 and 5 with the solid style and
// pattern of initialisation, 6 to 8 drawing nothing), the others in write
// modes 0 and 3. A benchmark's `device` is the mode's place in the list, and
// its label the mode's name.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <utility>

#include "examples/modes.h"
#include "gfxlib/gd.h"
#include "platform/run_state.h"
#include "platform/machine.h"

namespace {

uint16_t status;

using gfx_example::kModes;

// Runs `body` on a fresh machine with the device initialised; its size goes
// to the body as the largest column and row. The machine keeps no logs of
// port writes and BIOS calls, as in a program's run.
template <typename Body>
void on_device(benchmark::State& state, Body body) {
  platform::make_run_state_fresh();
  platform::MachineConfig config;
  config.keep_logs = false;
  platform::Machine machine(std::move(config), nullptr, nullptr);
  machine.run([&] {
    kModes[state.range(0)].init(&status);
    gd_set_write_mode(int16_t(state.range(1)), 0);
    uint16_t max_x = 0, max_y = 0;
    gd_get_max(&max_x, &max_y);
    body(int16_t(max_x), int16_t(max_y));
    return 0;
  });
  if (status != GD_OK) state.SkipWithError("drawing reported a status");
  state.SetLabel(kModes[state.range(0)].name);
}

void BM_Plot(benchmark::State& state) {
  on_device(state, [&](int16_t max_x, int16_t max_y) {
    int16_t x = 0, y = 0;
    for (auto _ : state) {
      gd_plot(x, y);
      if (x++ == max_x) {
        x = 0;
        if (y++ == max_y) y = 0;
      }
    }
  });
  state.SetItemsProcessed(state.iterations());
}

// The explorer's two calls a point: the colour, then the plot, along rows.
void BM_SetColorAndPlot(benchmark::State& state) {
  on_device(state, [&](int16_t max_x, int16_t max_y) {
    int16_t x = 0, y = 0;
    for (auto _ : state) {
      gd_set_color(int16_t(x & 7));
      gd_plot(x, y);
      if (x++ == max_x) {
        x = 0;
        if (y++ == max_y) y = 0;
      }
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetColorAndPlot)->ArgNames({"device", "mode"})->Args({0, 0});

// Alternating long lines: horizontal, diagonal (x-major with a minor step at
// most pixels) and vertical, corner to corner. Items are pixels drawn.
void BM_LineTo(benchmark::State& state) {
  int64_t pixels = 0;
  on_device(state, [&](int16_t max_x, int16_t max_y) {
    struct Leg {
      int16_t x, y;
      int64_t pixels;
    };
    const Leg legs[] = {{max_x, 0, max_x}, {0, 0, max_x}, {max_x, max_y, max_x}, {max_x, 0, max_y}, {0, 0, max_x}};
    for (auto _ : state) {
      for (const Leg& leg : legs) gd_line_to(leg.x, leg.y);
      for (const Leg& leg : legs) pixels += leg.pixels;
    }
  });
  state.SetItemsProcessed(pixels);
}

void devices(benchmark::internal::Benchmark* b) {
  b->ArgNames({"device", "mode"});
  for (int64_t mode = 0; mode <= 8; ++mode) b->Args({0, mode});
  for (int64_t d = 1; d < int64_t(std::size(kModes)); ++d)
    for (int64_t mode : {0, 3}) b->Args({d, mode});
}
BENCHMARK(BM_Plot)->Apply(devices);
BENCHMARK(BM_LineTo)->Apply(devices);

}  // namespace

BENCHMARK_MAIN();
