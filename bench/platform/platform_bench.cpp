// SPDX-License-Identifier: MIT
// The per-point platform calls: DOS input status (no key waiting, with a host
// that has input open, as a terminal nobody types at), a plane byte write, and
// the IBM adapters' pixel paths: a CGA byte, an EGA set/reset pixel, a BIOS dot.
#include <benchmark/benchmark.h>

#include "platform/bios.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace {

class QuietHost : public platform::KeySource {
 public:
  platform::HostAnswer poll(std::vector<platform::Key>&) override { return platform::input_goes_on(true); }
  platform::HostAnswer wait(std::vector<platform::Key>&) override { return platform::input_goes_on(false); }
};

void BM_InputStatus(benchmark::State& state) {
  QuietHost host;
  platform::Machine m({}, &host, nullptr);
  m.run([&] {
    for (auto _ : state) benchmark::DoNotOptimize(platform::dos_input_status());
    return 0;
  });
}

void BM_PlaneReadModifyWrite(benchmark::State& state) {
  platform::Machine m({}, nullptr, nullptr);
  m.run([&] {
    uint16_t offset = 0;
    for (auto _ : state) {
      const uint8_t b = platform::plane_read(platform::kBlueSegment, offset);
      platform::plane_write(platform::kBlueSegment, offset, uint8_t(b | 0x40));
      offset = uint16_t(offset + 129);
    }
    return 0;
  });
}

void BM_CgaReadModifyWrite(benchmark::State& state) {
  platform::Machine m({}, nullptr, nullptr);
  m.run([&] {
    uint16_t offset = 0;
    for (auto _ : state) {
      const uint8_t b = platform::mem_read(0xB800, offset);
      platform::mem_write(0xB800, offset, uint8_t((b & 0xCF) | 0x20));
      offset = uint16_t(offset + 129);
    }
    return 0;
  });
}

// A machine as a program's run has it: no logs kept.
platform::MachineConfig run_config() {
  platform::MachineConfig c;
  c.keep_logs = false;
  return c;
}

// One pixel as a set/reset driver draws it: colour and bit mask through the
// graphics controller's ports, then a latch-loading read and a write.
void BM_EgaSetResetPixel(benchmark::State& state) {
  platform::Machine m(run_config(), nullptr, nullptr);
  m.run([&] {
    platform::port_out(0x3C4, 2);
    platform::port_out(0x3C5, 0x0F);
    platform::port_out(0x3CE, 1);
    platform::port_out(0x3CF, 0x0F);
    uint16_t offset = 0;
    uint8_t colour = 0;
    for (auto _ : state) {
      platform::port_out(0x3CE, 8);
      platform::port_out(0x3CF, uint8_t(0x80 >> (offset & 7)));
      platform::port_out(0x3CE, 0);
      platform::port_out(0x3CF, colour);
      const uint8_t b = platform::mem_read(0xA000, offset);
      platform::mem_write(0xA000, offset, uint8_t(b | 0xFF));
      offset = uint16_t(offset + 81);
      colour = uint8_t((colour + 1) & 15);
    }
    return 0;
  });
}

void BM_BiosWriteDot(benchmark::State& state) {
  platform::Machine m(run_config(), nullptr, nullptr);
  const uint8_t mode = uint8_t(state.range(0));
  m.run([&] {
    platform::BiosRegs set{0x00, mode, 0, 0, 0, 0};
    platform::bios_video(set);
    const uint16_t width = mode == 0x10 ? 640 : 320, height = mode == 0x10 ? 350 : 200;
    uint16_t x = 0, y = 0;
    for (auto _ : state) {
      platform::BiosRegs dot{0x0C, uint8_t(x & 3), 0, 0, x, y};
      platform::bios_video(dot);
      if (++x == width) {
        x = 0;
        if (++y == height) y = 0;
      }
    }
    return 0;
  });
}

}  // namespace

BENCHMARK(BM_InputStatus);
BENCHMARK(BM_PlaneReadModifyWrite);
BENCHMARK(BM_CgaReadModifyWrite);
BENCHMARK(BM_EgaSetResetPixel);
BENCHMARK(BM_BiosWriteDot)->Arg(0x04)->Arg(0x10);
BENCHMARK_MAIN();
