// One emulated Z-100: planes, ports, CRT controller, console, keyboard and clock.
// The programs reach the running machine through the plain functions of
// platform/ports.h, platform/dos.h and platform/runtime.h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/crtc.h"
#include "platform/host_io.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace platform {

struct PortWrite {
  uint16_t port;
  uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

// A time of day and a date, as DOS gives them.
struct DosTime {
  uint8_t hour, minute, second, hundredths;
};
struct DosDate {
  uint16_t year;
  uint8_t month, day;
};

struct MachineConfig {
  std::vector<ScriptItem> keys;        // typed before any host input
  std::optional<DosTime> frozen_time;  // the clock stands still at this time
  uint32_t pace = 0;                   // input-status answers a second at most; 0: no limit
};

// Thrown by dos_exit to end the main flow from any depth; caught by Machine::run.
struct ProgramExit {
  int status;
};

class Machine {
 public:
  // The host interfaces may be null: no keys (end of input at once), no screen.
  Machine(MachineConfig config, KeySource* keys, Screen* screen);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // Runs a main flow on this machine and returns its exit status. The capture
  // is taken at its moment or at the latest at exit.
  int run(const std::function<int()>& main_flow);

  Video video;
  Crtc crtc;
  Console console;
  Keyboard keyboard;
  std::vector<PortWrite> port_log;  // every port write, in order

  // Handle 0's device information word (bit 20h: raw).
  uint16_t stdin_device_info = 0x80D3;

  DosTime time_of_day() const;
  DosDate date() const;

  Screen* screen() const { return screen_; }
  // The capture moment: called before console clears, and at exit.
  void capture_moment();
  // A read of the keyboard is about to wait: the capture moment once the
  // program has drawn. A read that finds a key already queued (one the program
  // saw waiting mid-picture) does not wait and is no such moment.
  void before_key_wait() {
    if (video.drawn() && !keyboard.key_queued()) capture_moment();
  }
  bool captured() const { return captured_; }

 private:
  MachineConfig config_;
  Screen* screen_;
  bool captured_ = false;
  Machine* previous_ = nullptr;
};

namespace detail {
extern Machine* running;
[[noreturn]] void no_machine();
}  // namespace detail

// The machine that is running (set by Machine::run). Calling a platform
// function with no machine running is a programming error and aborts.
inline Machine& machine() {
  if (!detail::running) [[unlikely]]
    detail::no_machine();
  return *detail::running;
}

}  // namespace platform
