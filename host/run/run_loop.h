// SPDX-License-Identifier: MIT
// The run loop every program's main runs (run_program, host/run/run.h), native
// or in the page, and the front end its runs are shown in, opened as the
// options ask: the native programs' (host/displays/open_front_end.cpp: none, the
// terminal or a window, with the captures the options ask for) or the page's
// (web/front_end.cpp). One of the two is linked; the loop is the same.
#pragma once
#include <memory>
#include <string>

#include "host/run/front_end.h"
#include "host/run/options.h"

namespace host {

// How the loop ended: the status of its last run, and whether the user
// interrupted that run (its status is then platform::kInterruptedStatus).
struct LoopEnd {
  int status;
  bool interrupted;
};

// Runs main_flow on a fresh machine shown in `front` (the options' keys,
// clock and pace), and again on another for each rerun the front end
// answers, with the keys it gives, until a run ends otherwise.
LoopEnd run_loop(FrontEnd& front, const Options& options, int (*main_flow)());

// The front end, started; null with a one-line reason in `error` and the
// status to end with in `status` when the display asked for cannot be had.
std::unique_ptr<FrontEnd> open_front_end(const Options& options, const ProgramInfo& info, std::string& error,
                                         int& status);

}  // namespace host
