// SPDX-License-Identifier: MIT
// One emulated Z-100: planes, ports, CRT controller, console, keyboard and
// clock, and beside them the IBM adapters a PC would carry (CGA, its 400-line
// extension, EGA) with the BIOS video service's data.
// The programs reach the running machine through the plain functions of
// platform/ports.h, platform/memory.h, platform/bios.h, platform/dos/dos.h and
// platform/dos/runtime.h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/displays.h"
#include "platform/host_io.h"
#include "platform/ibm/bios_data.h"
#include "platform/keyboard.h"
#include "platform/z100/console.h"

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
  // Keep port_log and bios_log (tests that read them ask); a program's run, whose
  // drivers may write ports for every pixel, has no use for them.
  bool keep_logs = false;
  uint32_t pace = 0;                   // input-status answers a second at most; 0: no limit
};

// How a run ended.
struct RunEnd {
  enum Kind : uint8_t {
    kReturned,   // the main flow returned its status
    kExit,       // the program asked DOS to end it (with its status)
    kInterrupt,  // the user ended it from the display: status kInterruptedStatus, no capture
    kRerun,      // the user had an explorer draw another region: no capture; `keys` type its answers
  } kind = kReturned;
  std::vector<ScriptItem> keys;  // kRerun: the key script of the next run
};

// The status of a run the user interrupted, as a shell reports a program that
// Ctrl-C ended (128 + SIGINT).
inline constexpr int kInterruptedStatus = 130;

// The machine's video hardware is its Adapters base (platform/displays.h):
// `m.video`, `m.cga` and the rest.
class Machine : public Adapters {
 public:
  // The host interfaces may be null: no keys (end of input at once), no screen.
  Machine(MachineConfig config, KeySource* keys, Screen* screen);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // Runs a main flow on this machine and returns its exit status. The capture
  // is taken at its moment or at the latest at exit. The machine's first run
  // starts with every RunState fresh (platform/run_state.h), and they are
  // made fresh again when a run ends early and when the machine that ran
  // is destroyed: a program's run is a machine's. However the run ends, by an
  // exception too, the screen's run_ended is its last call, made before this
  // returns (the machine is lent for the run: platform/host_io.h).
  int run(const std::function<int()>& main_flow);
  // How the last run ended.
  const RunEnd& ended() const { return end_; }

  // Ends the running program's main flow at once, from any depth, with this
  // status (the DOS exit service).
  [[noreturn]] void exit(int status);
  // Ends the run as the host answered (an interrupt or a rerun): at once,
  // with no capture.
  [[noreturn]] void end_run(HostAnswer&& answer);

  Console console;
  Keyboard keyboard;
  ibm::BiosData bios;
  // Kept when the configuration asks for logs (it does not by default):
  std::vector<PortWrite> port_log;  // every port write, in order
  std::vector<BiosRegs> bios_log;   // every BIOS video call as made, in order
  bool kept_logs() const { return config_.keep_logs; }

  // The display the monitor shows: the one last switched on or set to a mode
  // (the Z-100's at power-up and after a write to port D8h; an IBM adapter's
  // after its mode registers are written or the BIOS sets one of its modes),
  // and the Z-100's again when an IBM adapter is set to text; the 400-line
  // adapter while the CGA shows graphics and port 3DFh has it on.
  ibm::Display shown() const { return shown_with(shown_, cga.mode(), cga400.on()); }
  // The monitor turns to a display (kCga stands for the CGA and its 400-line
  // extension). A picture about to leave the screen is a capture moment.
  void show(ibm::Display d) {
    d = display_row(d).monitor;
    if (d == shown_) return;
    if (drawn()) capture_moment();
    shown_ = d;
  }
  // Before the CGA's mode register becomes `cga_mode` and the 400-line
  // adapter `cga400_on`, the monitor then turned to `d`: a picture drawn on
  // the display that the change takes off the screen is captured now, while
  // that display still shows it. The CGA and the 400-line adapter are two
  // displays here: a turn between them is such a change, and closing the
  // 400-line adapter (the CGA's mode register to text, then the extension
  // off) captures the adapter's own memory.
  void before_turn(ibm::Display d, uint8_t cga_mode, bool cga400_on) {
    const ibm::Display now = shown();
    if (shown_with(d, cga_mode, cga400_on) != now && drawn_on(now)) capture_moment();
  }
  // True once a program has written video memory of any display, other than
  // through the console.
  bool drawn() const {
    for (const DisplayRow& row : kDisplays)
      if (row.drawn(*this)) return true;
    return false;
  }
  // ...of display d.
  bool drawn_on(ibm::Display d) const { return display_row(d).drawn(*this); }
  // True while the monitor shows a picture rather than the console's text: an
  // IBM adapter in graphics, or the Z-100's planes written since the console
  // last cleared the screen.
  bool picture_shown() const { return display_row(shown()).picture(*this); }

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
    if (drawn() && !keyboard.key_queued()) capture_moment();
  }
  bool captured() const { return captured_; }

 private:
  // How a host's answer that ends the run ends it (an interrupt or a rerun).
  void note_end(HostAnswer&& answer);

  MachineConfig config_;
  Screen* screen_;
  bool captured_ = false;
  bool ran_ = false;
  RunEnd end_;
  int exit_status_ = 0;
  ibm::Display shown_ = ibm::Display::kZ100;
  Machine* previous_ = nullptr;

  // What the monitor shows turned to `d` with these CGA registers: the
  // 400-line adapter while the CGA shows graphics and port 3DFh has it on.
  static ibm::Display shown_with(ibm::Display d, uint8_t cga_mode, bool cga400_on) {
    d = display_row(d).monitor;
    if (d == ibm::Display::kCga && cga400_on && (cga_mode & ibm::cga_mode::kGraphics)) return ibm::Display::kCga400;
    return d;
  }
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
