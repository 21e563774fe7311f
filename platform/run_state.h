// SPDX-License-Identifier: MIT
// State that a program, the library or a layer above the machine keeps for
// one run. Many runs share one process (a rerun by pointing, every run in the
// page, the tests), and a run after any other, however that one ended, must
// start as a fresh process's run does. So such state is declared as a
// RunState, never as a plain variable, and the machine makes every RunState
// fresh in one place (make_run_state_fresh, below): when a machine starts its
// first run, when a run ends early (an exit, an interrupt, a rerun: the
// program is over, and what it held, memory and threads, goes then), and when
// a machine that ran is destroyed.
//
//   RunState<State> gd_state;                    // fresh: State{}
//   RunState<Rows> default_rows{kDefaultRows};   // fresh: a copy of kDefaultRows
//
// A RunState<T> is a T (it derives from it), so its members are used as
// they stand: `gd_state.x`, `default_rows[i]`. It is made fresh by assigning
// T{} or the initial value, so T is a class type that can be assigned so.
#pragma once

#include <type_traits>

namespace platform {

// Makes every RunState of the process fresh. Called by the machine; a test
// that drives a layer without a machine may call it for a fresh start.
void make_run_state_fresh();

namespace detail {
// The RunStates of the process, linked at their (static) construction.
class RunStateLink {
 public:
  RunStateLink(const RunStateLink&) = delete;
  RunStateLink& operator=(const RunStateLink&) = delete;

 protected:
  explicit RunStateLink(void (*fresh)(RunStateLink*));
  ~RunStateLink();  // unlinks it

 private:
  friend void platform::make_run_state_fresh();
  void (*fresh_)(RunStateLink*);
  RunStateLink* next_;
};
}  // namespace detail

template <class T>
class RunState final : public T, detail::RunStateLink {
  static_assert(std::is_class_v<T>, "a RunState holds a class: wrap a number in a struct");

 public:
  RunState() : T{}, RunStateLink(&fresh_default), initial_(nullptr) {}
  // `initial` (of static storage: a constant table) is what a fresh run starts with.
  explicit RunState(const T& initial) : T(initial), RunStateLink(&fresh_initial), initial_(&initial) {}

  using T::operator=;

 private:
  static void fresh_default(RunStateLink* link) { static_cast<T&>(*static_cast<RunState*>(link)) = T{}; }
  static void fresh_initial(RunStateLink* link) {
    RunState& self = *static_cast<RunState*>(link);
    static_cast<T&>(self) = *self.initial_;
  }
  const T* initial_;
};

}  // namespace platform
