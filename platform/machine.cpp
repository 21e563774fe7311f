// SPDX-License-Identifier: MIT
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "platform/run_state.h"

namespace platform {

namespace detail {
Machine* running = nullptr;

void no_machine() {
  // A plain write: the page's build takes nothing here for a call that may
  // give its event loop the thread, as the stream library's calls could be.
  static constexpr char kMessage[] = "platform: no machine is running\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::abort();
}
}  // namespace detail

using detail::running;

namespace {
// Carries a run's early end from where the machine ends it to the one place
// that catches it, below.
struct RunEnded {};
}  // namespace

// The one place that catches a run's early end: false when the main flow did
// not return. C linkage gives it a name the page's build can list as its one
// catcher of exceptions.
extern "C" bool z100_run_main_flow(const std::function<int()>& main_flow, int& status) {
  try {
    status = main_flow();
    return true;
  } catch (const RunEnded&) {
    return false;
  }
}

Machine::Machine(MachineConfig config, KeySource* keys, Screen* screen)
    : console(video, crtc), config_(std::move(config)), screen_(screen) {
  keyboard.reset(config_.keys, keys);
  keyboard.set_pace(config_.pace);
  // Each time the host is asked for keys, the front end has its turn.
  keyboard.set_on_host_ask(
      [](void* self) {
        Machine& m = *static_cast<Machine*>(self);
        if (!m.screen_) return;
        if (HostAnswer answer = m.screen_->turn(m); answer.ends_run()) m.end_run(std::move(answer));
      },
      this);
  if (screen_)
    keyboard.set_on_work(
        [](void* self, uint32_t calls) {
          Machine& m = *static_cast<Machine*>(self);
          return m.screen_->work(m, calls);
        },
        this);
  keyboard.set_on_run_end([](void* self, HostAnswer&& answer) { static_cast<Machine*>(self)->end_run(std::move(answer)); },
                          this);
  console.set_before_clear([this] {
    if (drawn()) capture_moment();
  });
}

Machine::~Machine() {
  if (running == this) running = previous_;
  if (ran_) make_run_state_fresh();  // nothing the program held outlives its machine
}

void Machine::exit(int status) {
  end_.kind = RunEnd::kExit;
  exit_status_ = status;
  throw RunEnded{};
}

void Machine::note_end(HostAnswer&& answer) {
  end_.kind = answer.kind == HostAnswer::kRerun ? RunEnd::kRerun : RunEnd::kInterrupt;
  end_.keys = std::move(answer.keys);
}

void Machine::end_run(HostAnswer&& answer) {
  note_end(std::move(answer));
  throw RunEnded{};
}

void Machine::capture_moment() {
  if (captured_) return;
  // Set before the call, so a capture that leads back here returns at once and a machine captures
  // at most once.
  captured_ = true;
  if (screen_) screen_->capture(*this);
}

int Machine::run(const std::function<int()>& main_flow) {
  previous_ = running;
  running = this;
  // On every way out, an exception's too: the screen is told the run is over
  // while this is still the running machine, and then it no longer is.
  struct Ending {
    Machine& m;
    ~Ending() {
      if (m.screen_) m.screen_->run_ended(m);
      running = m.previous_;
    }
  } ending{*this};
  if (!ran_) make_run_state_fresh();
  ran_ = true;
  end_ = {};
  int status = 0;
  if (!z100_run_main_flow(main_flow, status)) {
    // The program is over: what it held (memory, threads) goes now.
    make_run_state_fresh();
    status = end_.kind == RunEnd::kExit ? exit_status_ : kInterruptedStatus;
  }
  if (end_.kind == RunEnd::kReturned || end_.kind == RunEnd::kExit) {
    capture_moment();
    if (screen_) {
      if (HostAnswer answer = screen_->finished(*this, status); answer.ends_run()) {
        note_end(std::move(answer));
        if (end_.kind == RunEnd::kInterrupt) status = kInterruptedStatus;
      }
    }
  }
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
