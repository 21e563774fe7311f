// SPDX-License-Identifier: MIT
// Cost per pixel of gd_plot and gd_line_to on every mode of the library's
// list (examples/modes.h), on the emulated machine: the first mode, the
// Z-100 in 640 x 240, in every write mode (1, 2, 4 and 5 with the solid style
// and pattern of initialisation, 6 to 8 drawing nothing), the others in write
// modes 0 and 3. The benchmarks are named by the mode: BM_Plot/ega/mode:3.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "examples/modes.h"
#include "gfxlib/gd.h"
#include "platform/run_state.h"
#include "platform/machine.h"

namespace {

using gfx_example::kModes;
using gfx_example::Mode;

uint16_t status;

// Runs `body` on a fresh machine with the device initialised; its size goes
// to the body as the largest column and row. The machine keeps no logs of
// port writes and BIOS calls, as in a program's run.
template <typename Body>
void on_device(benchmark::State& state, const Mode& mode, int16_t write_mode, Body body) {
  platform::make_run_state_fresh();
  platform::MachineConfig config;
  config.keep_logs = false;
  platform::Machine machine(std::move(config), nullptr, nullptr);
  machine.run([&] {
    mode.init(&status);
    gd_set_write_mode(write_mode, 0);
    uint16_t max_x = 0, max_y = 0;
    gd_get_max(&max_x, &max_y);
    body(int16_t(max_x), int16_t(max_y));
    return 0;
  });
  if (status != GD_OK) state.SkipWithError("drawing reported a status");
}

void BM_Plot(benchmark::State& state, const Mode& mode, int16_t write_mode) {
  on_device(state, mode, write_mode, [&](int16_t max_x, int16_t max_y) {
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
void BM_SetColorAndPlot(benchmark::State& state, const Mode& mode, int16_t write_mode) {
  on_device(state, mode, write_mode, [&](int16_t max_x, int16_t max_y) {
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

// Alternating long lines: horizontal, diagonal (x-major with a minor step at
// most pixels) and vertical, corner to corner. Items are pixels drawn.
void BM_LineTo(benchmark::State& state, const Mode& mode, int16_t write_mode) {
  int64_t pixels = 0;
  on_device(state, mode, write_mode, [&](int16_t max_x, int16_t max_y) {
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

using Bench = void (*)(benchmark::State&, const Mode&, int16_t);

void add(const char* name, Bench bench, const Mode& mode, int16_t write_mode) {
  const std::string full = std::string(name) + "/" + mode.name + "/mode:" + std::to_string(write_mode);
  benchmark::RegisterBenchmark(full.c_str(), bench, mode, write_mode);
}

void register_benchmarks() {
  add("BM_SetColorAndPlot", BM_SetColorAndPlot, kModes[0], 0);
  const std::pair<const char*, Bench> per_mode[] = {{"BM_Plot", BM_Plot}, {"BM_LineTo", BM_LineTo}};
  for (const auto& [name, bench] : per_mode)
    for (const Mode& mode : kModes) {
      if (&mode == &kModes[0])
        for (int16_t write_mode = 0; write_mode <= 8; ++write_mode) add(name, bench, mode, write_mode);
      else
        for (const int16_t write_mode : {0, 3}) add(name, bench, mode, write_mode);
    }
}

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
