// SPDX-License-Identifier: MIT
// A whole run of each program in a window against the same run headless
// (the dialogue typed by a key script, the last keys answered at once). The
// window's share is its turns (a look at the clock; at most about 60 renders,
// compares and presents a second) and its look at the window's events each
// time the host is asked for keys. Needs a display server (DISPLAY); without
// one only the headless runs are measured.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "direct/main_flow.h"
#include "explorer/main_flow.h"
#include "host/window/window_front_end.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "triangle/main_flow.h"

namespace {

// Standard input at its end, as a headless run from /dev/null finds it.
class EndedInput final : public platform::KeySource {
 public:
  platform::HostAnswer poll(std::vector<platform::Key>&) override { return platform::input_goes_on(false); }
  platform::HostAnswer wait(std::vector<platform::Key>&) override { return platform::input_goes_on(false); }
};

// The window's keys: every poll looks at the window as a run does; a wait
// (the program's last keys) is answered at once instead of by a user.
class WindowKeys final : public platform::KeySource {
 public:
  explicit WindowKeys(host::FrontEnd& window) : window_(window) {}
  platform::HostAnswer poll(std::vector<platform::Key>& out) override { return window_.poll(out); }
  platform::HostAnswer wait(std::vector<platform::Key>& out) override {
    window_.poll(out);
    out.push_back({'a', true});
    return platform::input_goes_on(true);
  }

 private:
  host::FrontEnd& window_;
};

// The window's turns; its console output and end are not part of the run.
class WindowTurns final : public platform::Screen {
 public:
  explicit WindowTurns(host::FrontEnd& window) : window_(window) {}
  void console_output(std::string_view) override {}
  platform::HostAnswer turn(const platform::Machine& m) override { return window_.turn(m); }

 private:
  host::FrontEnd& window_;
};

class Discard final : public platform::Screen {
 public:
  void console_output(std::string_view) override {}
};

struct Program {
  const char* name;
  int (*flow)();
  const char* keys;  // the dialogue's answers
};
const Program kPrograms[] = {
    {"mandelbrot-explorer", explorer::main_flow, "x\r\r\rx"},
    {"mandelbrot-direct", direct::main_flow, "x\r\r\rx"},
    {"sierpinski-triangle", triangle::main_flow, "x"},
};

platform::MachineConfig config(const Program& p) {
  platform::MachineConfig c;
  std::string error;
  platform::parse_key_script(p.keys, c.keys, error);
  c.frozen_time = platform::DosTime{12, 0, 0, 0};
  return c;
}

void run_headless(const Program& p) {
  EndedInput keys;
  Discard screen;
  platform::Machine m(config(p), &keys, &screen);
  benchmark::DoNotOptimize(m.run(p.flow));
}

void run_in_window(const Program& p, host::FrontEnd& window) {
  WindowKeys keys(window);
  WindowTurns screen(window);
  platform::Machine m(config(p), &keys, &screen);
  benchmark::DoNotOptimize(m.run(p.flow));
}

double seconds_of(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Headless and window runs in turn, so that a machine whose speed drifts
// (shared cores) moves both alike; the counters give each one's mean and the
// window's overhead.
void BM_WindowAgainstHeadless(benchmark::State& state, const Program* p, const z100_window_api* api) {
  auto window = host::make_window_front_end({p->name, false, 1, ""}, api);
  std::string error;
  if (!window->start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Once untimed: the window's first present (its texture, the renderer's
  // set-up) belongs to opening the window, not to a run.
  run_in_window(*p, *window);
  double headless = 0, windowed = 0;
  for (auto _ : state) {
    headless += seconds_of([&] { run_headless(*p); });
    windowed += seconds_of([&] { run_in_window(*p, *window); });
  }
  window->stop();
  const double n = double(state.iterations());
  state.counters["headless_ms"] = headless / n * 1e3;
  state.counters["window_ms"] = windowed / n * 1e3;
  state.counters["overhead_pct"] = (windowed / headless - 1) * 100;
}

void BM_Headless(benchmark::State& state, const Program* p) {
  for (auto _ : state) run_headless(*p);
}

// The parts of a turn on their own: a render of the frame and its compare with
// the last one, a present, a look at the window's events.
void BM_RenderAndCompare(benchmark::State& state) {
  platform::Machine m({}, nullptr, nullptr);
  platform::Frame a, b;
  platform::render_frame(m, b);
  for (auto _ : state) {
    platform::render_frame(m, a);
    benchmark::DoNotOptimize(a.index == b.index);
  }
}

// One window for the parts, opened in main.
const z100_window_api* g_api = nullptr;
z100_window* g_window = nullptr;

void BM_Present(benchmark::State& state) {
  platform::Machine m({}, nullptr, nullptr);
  platform::Frame f;
  platform::render_frame(m, f);
  std::vector<uint8_t> rgb;
  for (const auto& c : f.palette) rgb.insert(rgb.end(), c.begin(), c.end());
  for (auto _ : state)
    g_api->present(g_window, f.index.data(), f.width, f.height, 1, 2, rgb.data(), uint32_t(f.palette.size()));
}

void BM_Events(benchmark::State& state) {
  z100_window_events ev;
  for (auto _ : state) g_api->events(g_window, 0, &ev);
}

const z100_window_api* window_api() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  void* module = dlopen(Z100_WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, Z100_WINDOW_ENTRY) : nullptr;
  return entry ? reinterpret_cast<z100_window_entry_fn>(entry)() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const z100_window_api* api = window_api();
  if (!api) std::fprintf(stderr, "bench-window: no display server or no window module: headless runs only\n");
  benchmark::RegisterBenchmark("turn/render-and-compare", BM_RenderAndCompare)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(2000);
  if (api) {
    const z100_window_open_args args{"bench-window", 640, 240, 1, 2, 1};
    char error[256] = {};
    g_api = api;
    g_window = api->open(&args, error, sizeof error);
    if (!g_window) {
      std::fprintf(stderr, "bench-window: %s\n", error);
      return 1;
    }
    benchmark::RegisterBenchmark("turn/present", BM_Present)->Unit(benchmark::kMicrosecond)->Iterations(500);
    benchmark::RegisterBenchmark("turn/events", BM_Events)->Unit(benchmark::kMicrosecond)->Iterations(50000);
  }
  for (const Program& p : kPrograms) {
    // A fixed count, so that repetitions compare like with like.
    benchmark::RegisterBenchmark((std::string(p.name) + "/headless").c_str(), BM_Headless, &p)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(60);
    if (api)
      benchmark::RegisterBenchmark((std::string(p.name) + "/window-against-headless").c_str(),
                                   BM_WindowAgainstHeadless, &p, api)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(200);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_window) api->close(g_window);
  return 0;
}
