// The per-point platform calls: DOS input status (no key waiting, with a host
// that has input open, as a terminal nobody types at) and a plane byte write.
#include <benchmark/benchmark.h>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

class QuietHost : public platform::KeySource {
 public:
  bool poll(std::vector<platform::Key>&) override { return true; }
  bool wait(std::vector<platform::Key>&) override { return false; }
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

}  // namespace

BENCHMARK(BM_InputStatus);
BENCHMARK(BM_PlaneReadModifyWrite);
BENCHMARK_MAIN();
