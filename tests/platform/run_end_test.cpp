// SPDX-License-Identifier: MIT
// A run's machine is lent to its host: on every way out of Machine::run the
// host's last call is run_ended, with that machine, before run returns; and a
// run that ends early leaves every RunState fresh at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/run_state.h"

namespace {

using platform::HostAnswer;
using platform::RunEnd;

// Where the host ends the run, and how.
enum class Where { kNowhere, kPoll, kWait, kTurn, kFinished };
enum class How { kInterrupt, kRerun, kThrow };

struct HostThrew : std::runtime_error {
  HostThrew() : std::runtime_error("the host threw") {}
};

// A front end that notes every call it gets and holds it to the contract:
// every call that hands it a machine hands it the one it was made for, and
// nothing reaches it after run_ended.
class Witness final : public platform::KeySource, public platform::Screen {
 public:
  Witness(Where where, How how) : where_(where), how_(how) {}

  // The machine the calls must hand over.
  void expect(const platform::Machine* m) { machine_ = m; }

  HostAnswer poll(std::vector<platform::Key>&) override { return note("poll", nullptr, Where::kPoll); }
  HostAnswer wait(std::vector<platform::Key>&) override { return note("wait", nullptr, Where::kWait); }
  HostAnswer pause(std::chrono::steady_clock::duration) override { return note("pause", nullptr, Where::kNowhere); }
  void console_output(std::string_view) override { note("console_output", nullptr, Where::kNowhere); }
  void console_changed(const platform::Machine& m) override { note("console_changed", &m, Where::kNowhere); }
  HostAnswer turn(const platform::Machine& m) override { return note("turn", &m, Where::kTurn); }
  uint32_t work(const platform::Machine& m, uint32_t) override {
    note("work", &m, Where::kNowhere);
    return 1000;
  }
  void capture(const platform::Machine& m) override { note("capture", &m, Where::kNowhere); }
  HostAnswer finished(const platform::Machine& m, int) override { return note("finished", &m, Where::kFinished); }
  void run_ended(const platform::Machine& m) override {
    note("run_ended", &m, Where::kNowhere);
    ended_ = true;
    ended_kind = m.ended().kind;
    still_running = &platform::machine() == &m;
  }

  std::vector<std::string> calls;
  int ended_notices = 0;
  std::optional<RunEnd::Kind> ended_kind;  // as run_ended saw it
  bool still_running = false;              // the machine was the running one at run_ended

 private:
  HostAnswer note(const char* call, const platform::Machine* m, Where at) {
    EXPECT_FALSE(ended_) << call << " after run_ended";
    if (m) {
      EXPECT_EQ(m, machine_) << call << " handed another machine";
    }
    calls.emplace_back(call);
    if (std::string_view(call) == "run_ended") ++ended_notices;
    if (at == Where::kNowhere || at != where_ || answered_) return {};
    answered_ = true;
    switch (how_) {
      case How::kThrow: throw HostThrew();
      case How::kRerun: return {HostAnswer::kRerun, {{'q', 0}}};
      case How::kInterrupt: break;
    }
    return {HostAnswer::kInterrupt, {}};
  }

  Where where_;
  How how_;
  const platform::Machine* machine_ = nullptr;
  bool ended_ = false;
  bool answered_ = false;
};

struct FlowThrew {};

// The programs' ways: polling while drawing until the host ends it (or a
// few seconds), waiting for a key, the DOS exit from a depth, a throw.
int drawing() {
  platform::plane_write(platform::kBlueSegment, 0, 0xFF);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) platform::dos_input_status();
  return 0;
}
int waiting() {
  platform::plane_write(platform::kBlueSegment, 0, 0xFF);
  return platform::dos_read_key() == 'z' ? 1 : 0;  // Z: the explorers' stop key
}
int exiting() {
  platform::plane_write(platform::kBlueSegment, 0, 0xFF);
  [] { platform::dos_exit(7); }();
  return 0;
}
int throwing() {
  platform::plane_write(platform::kBlueSegment, 0, 0xFF);
  throw FlowThrew{};
}

TEST(RunEnded, IsTheLastCallOnEveryWayOutOfARun) {
  const struct {
    const char* name;
    int (*flow)();
    const char* keys;
    Where where;
    How how;
    int status;  // -1: run throws
    RunEnd::Kind kind;
  } cases[] = {
      {"a whole run", waiting, "a", Where::kNowhere, How::kInterrupt, 0, RunEnd::kReturned},
      {"stopped with Z", waiting, "z", Where::kNowhere, How::kInterrupt, 1, RunEnd::kReturned},
      {"the DOS exit", exiting, "", Where::kNowhere, How::kInterrupt, 7, RunEnd::kExit},
      {"an interrupt while drawing", drawing, "", Where::kPoll, How::kInterrupt, 130, RunEnd::kInterrupt},
      {"an interrupt at a turn", drawing, "", Where::kTurn, How::kInterrupt, 130, RunEnd::kInterrupt},
      {"an interrupt at a key wait", waiting, "", Where::kWait, How::kInterrupt, 130, RunEnd::kInterrupt},
      {"a close of the ended screen", waiting, "a", Where::kFinished, How::kInterrupt, 130, RunEnd::kInterrupt},
      {"a rerun while drawing", drawing, "", Where::kPoll, How::kRerun, 130, RunEnd::kRerun},
      {"a rerun from the ended screen", waiting, "a", Where::kFinished, How::kRerun, 0, RunEnd::kRerun},
      {"an exception of the program", throwing, "", Where::kNowhere, How::kInterrupt, -1, RunEnd::kReturned},
      {"an exception of the host", drawing, "", Where::kPoll, How::kThrow, -1, RunEnd::kReturned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Witness host(c.where, c.how);
    platform::MachineConfig config;
    for (const char* k = c.keys; *k; ++k) config.keys.push_back({uint8_t(*k), 0});
    // On the heap, and gone as soon as run returns: under AddressSanitizer
    // any later use of it is caught.
    auto m = std::make_unique<platform::Machine>(std::move(config), &host, &host);
    host.expect(m.get());
    int status = -1;
    if (c.status < 0) {
      EXPECT_ANY_THROW(status = m->run(c.flow));
    } else {
      status = m->run(c.flow);
    }
    m.reset();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(host.ended_notices, 1);
    EXPECT_EQ(host.calls.empty() ? "no call" : host.calls.back(), "run_ended");
    EXPECT_EQ(host.ended_kind, c.kind);
    EXPECT_TRUE(host.still_running) << "the machine was no longer the running one at run_ended";
    const bool finished = std::find(host.calls.begin(), host.calls.end(), "finished") != host.calls.end();
    EXPECT_EQ(finished, c.where == Where::kFinished || (c.status >= 0 && c.status != 130))
        << "only a run that ended by itself is finished";
  }
}

TEST(RunEnded, EachRunOfAMachineEndsWithItsOwnNotice) {
  // Pieces of one program on one machine: each run is told its end.
  Witness host(Where::kNowhere, How::kInterrupt);
  platform::Machine m({}, &host, &host);
  for (int piece = 1; piece <= 3; ++piece) {
    host = Witness(Where::kNowhere, How::kInterrupt);
    host.expect(&m);
    EXPECT_EQ(m.run([] { return 0; }), 0);
    EXPECT_EQ(host.ended_notices, 1) << "piece " << piece;
  }
}

// What a run holds: a value, and a resource whose end can be seen.
struct Held {
  int value = 0;
  std::shared_ptr<int> resource;
};
platform::RunState<Held> held;

TEST(RunEnded, ARunEndedEarlyLeavesEveryRunStateFreshBeforeItsMachineGoes) {
  // A run that ends early ends the program: what it held goes at once, and the
  // next run, on that machine too, starts as a fresh process's does. A run
  // that returns leaves its state to the next piece of the same program.
  const struct {
    const char* name;
    Where where;
    How how;
    bool early;
  } cases[] = {
      {"the DOS exit", Where::kNowhere, How::kInterrupt, true},
      {"an interrupt", Where::kPoll, How::kInterrupt, true},
      {"a rerun", Where::kPoll, How::kRerun, true},
      {"a return", Where::kNowhere, How::kInterrupt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Witness host(c.where, c.how);
    platform::Machine m({}, &host, &host);
    host.expect(&m);
    std::weak_ptr<int> resource;
    const bool exits = c.early && c.where == Where::kNowhere;
    m.run([&] {
      EXPECT_EQ(held.value, 0) << "a machine's first run starts fresh";
      held.value = 5;
      held.resource = std::make_shared<int>(1);
      resource = held.resource;
      if (exits) platform::dos_exit(3);
      return c.early ? drawing() : 0;
    });
    EXPECT_EQ(resource.expired(), c.early) << "what the run held, while its machine is still there";
    host = Witness(Where::kNowhere, How::kInterrupt);
    host.expect(&m);
    int seen = -1;
    m.run([&] {
      seen = held.value;
      return 0;
    });
    EXPECT_EQ(seen, c.early ? 0 : 5) << "what the next run on the machine sees";
  }
}

}  // namespace
