// SPDX-License-Identifier: MIT
// Terminal-graphics paints of the default explorer picture, as the terminal
// front end makes them in a tmux pane of 104 x 40 (block symbols in 24-bit
// colour, 104 x 39 cells): the whole picture at once (the first paint, a
// redraw), the same picture again (nothing changed), and a picture drawn row
// by row with a paint every so many rows, as a paced run shows it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "explorer/main_flow.h"
#include "host/terminal/termgfx/choice.h"
#include "host/terminal/termgfx/termgfx.h"
#include "platform/frame.h"
#include "platform/machine.h"

namespace {

class EndedInput final : public platform::KeySource {
 public:
  platform::HostAnswer poll(std::vector<platform::Key>&) override { return platform::input_goes_on(false); }
  platform::HostAnswer wait(std::vector<platform::Key>&) override { return platform::input_goes_on(false); }
};

// Keeps the frame of the capture moment: the finished picture.
class Capture final : public platform::Screen {
 public:
  void console_output(std::string_view) override {}
  void capture(const platform::Machine& m) override { platform::render_frame(m, frame); }
  platform::Frame frame;
};

platform::Frame default_picture() {
  platform::MachineConfig c;
  std::string error;
  platform::parse_key_script("x\r\r\rx", c.keys, error);
  EndedInput keys;
  Capture screen;
  platform::Machine m(std::move(c), &keys, &screen);
  m.run(explorer::main_flow);
  return screen.frame;
}

std::vector<uint8_t> rgb_of(const platform::Frame& f) {
  std::vector<uint8_t> rgb(std::size_t(f.width) * f.height * 3);
  for (std::size_t i = 0, n = std::size_t(f.width) * f.height; i < n; ++i) std::memcpy(&rgb[i * 3], f.rgb(i).data(), 3);
  return rgb;
}

const z100_termgfx_api* g_api = nullptr;
platform::Frame g_picture;

// A renderer as the front end opens one inside tmux.
void* open_renderer() {
  const char* env[] = {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0", "COLORTERM=truecolor", nullptr};
  z100_termgfx_mode mode{};
  return g_api->open(env, Z100_TERMGFX_SYMBOLS, &mode);
}

z100_termgfx_image image_of(const std::vector<uint8_t>& rgb, const platform::Frame& f, bool whole = false) {
  const host::termgfx::Cells cells = host::termgfx::fit_cells(
      static_cast<unsigned long>(f.width) * f.aspect_x, static_cast<unsigned long>(f.height) * f.aspect_y, 104, 39, 0, 0);
  return {rgb.data(), f.width, f.height, cells.columns, cells.rows, 0, 0, whole ? 1 : 0};
}

// The whole picture on a cleared screen (the first paint, a redraw).
void BM_PaintWhole(benchmark::State& state) {
  void* r = open_renderer();
  const std::vector<uint8_t> picture = rgb_of(g_picture);
  const std::vector<uint8_t> blank(picture.size(), 0);
  const z100_termgfx_image shown = image_of(picture, g_picture, true), other = image_of(blank, g_picture, true);
  const char* bytes = nullptr;
  std::size_t size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_api->render(r, &other, &bytes);
    state.ResumeTiming();
    size = g_api->render(r, &shown, &bytes);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(size);
  g_api->close(r);
}

// The picture painted again, nothing having changed.
void BM_PaintSame(benchmark::State& state) {
  void* r = open_renderer();
  const std::vector<uint8_t> picture = rgb_of(g_picture);
  const z100_termgfx_image shown = image_of(picture, g_picture);
  const char* bytes = nullptr;
  g_api->render(r, &shown, &bytes);
  for (auto _ : state) benchmark::DoNotOptimize(g_api->render(r, &shown, &bytes));
  g_api->close(r);
}

// The explorer draws its rows from the bottom; a paint every state.range(0)
// rows of the picture, each frame the picture so far over a black screen.
void BM_PaintWhileDrawn(benchmark::State& state) {
  void* r = open_renderer();
  const std::vector<uint8_t> picture = rgb_of(g_picture);
  const unsigned width = g_picture.width, height = g_picture.height, every = unsigned(state.range(0));
  std::vector<std::vector<uint8_t>> frames;
  for (unsigned drawn = every; drawn < height + every; drawn += every) {
    std::vector<uint8_t> f(picture.size(), 0);
    const unsigned rows = std::min(drawn, height), from = height - rows;
    std::memcpy(&f[std::size_t(from) * width * 3], &picture[std::size_t(from) * width * 3], std::size_t(rows) * width * 3);
    frames.push_back(std::move(f));
  }
  const char* bytes = nullptr;
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& f : frames) {
      const z100_termgfx_image image = image_of(f, g_picture);
      total += g_api->render(r, &image, &bytes);
    }
  }
  state.counters["paints"] = double(frames.size());
  state.counters["bytes_a_paint"] = double(total) / double(frames.size());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
  g_api->close(r);
}

}  // namespace

int main(int argc, char** argv) {
  void* module = dlopen(Z100_TERMGFX_MODULE, RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, Z100_TERMGFX_ENTRY) : nullptr;
  g_api = entry ? reinterpret_cast<z100_termgfx_entry_fn>(entry)() : nullptr;
  if (!g_api || g_api->version != Z100_TERMGFX_VERSION) {
    std::fprintf(stderr, "bench-termgfx: no terminal-graphics module at %s\n", Z100_TERMGFX_MODULE);
    return 1;
  }
  g_picture = default_picture();
  benchmark::RegisterBenchmark("paint/whole", BM_PaintWhole)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paint/same", BM_PaintSame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paint/while-drawn", BM_PaintWhileDrawn)->Arg(8)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
