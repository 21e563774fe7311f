// SPDX-License-Identifier: MIT
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace detail {
Machine* running = nullptr;

void no_machine() {
  std::fputs("platform: no machine is running\n", stderr);
  std::abort();
}
}  // namespace detail

using detail::running;

Machine::Machine(MachineConfig config, KeySource* keys, Screen* screen)
    : console(video, crtc), config_(std::move(config)), screen_(screen) {
  // Reads config_, since the parameter has been moved from by now.
  keyboard.reset(config_.keys, keys);
  keyboard.set_pace(config_.pace);
  // Each time the host is asked for keys, the front end has its turn.
  keyboard.set_on_host_ask(
      [](void* self) {
        Machine& m = *static_cast<Machine*>(self);
        if (m.screen_) m.screen_->turn(m);
      },
      this);
  // The hook runs before the console erases, so the capture still finds the picture; with no video
  // memory written there is nothing to take.
  console.set_before_clear([this] {
    if (drawn()) capture_moment();
  });
}

Machine::~Machine() {
  // An exception other than ProgramExit leaves run with this machine still current; the previous
  // one is then put back here.
  if (running == this) running = previous_;
}

void Machine::capture_moment() {
  if (captured_) return;
  // Set before the call, so a capture that leads back here returns at once and a machine captures
  // at most once.
  captured_ = true;
  if (screen_) screen_->capture(*this);
}

int Machine::run(const std::function<int()>& main_flow) {
  // Remembered so that a run started inside another hands the outer machine back when it ends.
  previous_ = running;
  running = this;
  int status;
  try {
    status = main_flow();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  capture_moment();
  if (screen_) screen_->finished(*this, status);
  running = previous_;
  return status;
}

DosTime Machine::time_of_day() const {
  if (config_.frozen_time) return *config_.frozen_time;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Ten million nanoseconds make a hundredth: 987,654,321 gives 98.
  return {uint8_t(local.tm_hour), uint8_t(local.tm_min), uint8_t(local.tm_sec),
          uint8_t(ts.tv_nsec / 10'000'000)};
}

DosDate Machine::date() const {
  if (config_.frozen_time) return {1990, 1, 1};  // a frozen clock keeps one fixed date
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday)};
}

}  // namespace platform
