// SPDX-License-Identifier: MIT
// The run loop of every program, native or in the page: the options, the
// front end, then the program on a fresh machine, again on another for each
// rerun the front end answers, until a run ends otherwise.
#include "host/run/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "host/run/front_end.h"
#include "host/run/run_loop.h"
#include "host/run/options.h"
#include "platform/machine.h"

namespace host {

namespace {

// Out of memory: one line, and the run ends with 1, not with an abort and a
// core dump. Memory refused to operator new (or to a mapping made as it
// would be) ends the run at once through the new-handler, on whatever thread:
// throwing bad_alloc needs memory of its own, which may be refused too. The
// exit hooks restore the terminal. A bad_alloc thrown all the same ends it
// the same way, on the main thread with the front end given back on the way
// out (its destructor), anywhere else through the terminate handler.
const char* g_program = "z100";

void say_out_of_memory() {
  std::fputs(g_program, stderr);
  std::fputs(": out of memory\n", stderr);
}

[[noreturn]] void on_memory_refused() {
  say_out_of_memory();
  std::exit(1);
}

[[noreturn]] void on_terminate() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      say_out_of_memory();
      std::exit(1);
    } catch (...) {
    }
  }
  std::abort();
}

}  // namespace

LoopEnd run_loop(FrontEnd& front, const Options& options, int (*main_flow)()) {
  std::vector<platform::ScriptItem> keys = options.keys;
  for (;;) {
    platform::MachineConfig config;
    config.keys = std::move(keys);
    config.frozen_time = options.clock;
    config.pace = options.pace;
    platform::Machine machine(std::move(config), &front, &front);
    const int status = machine.run(main_flow);
    const platform::RunEnd& end = machine.ended();
    if (end.kind != platform::RunEnd::kRerun) return {status, end.kind == platform::RunEnd::kInterrupt};
    keys = end.keys;
  }
}

namespace {

int run(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  Options options;
  if (const int status = parse_or_answer(argc, argv, info.name, info.summary, options, info.operands); status >= 0)
    return status;
  if (const int status = answer_operands(info, options); status >= 0) return status;
  std::string error;
  int status = 0;
  std::unique_ptr<FrontEnd> front = open_front_end(options, info, error, status);
  if (!front) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return status;
  }

  const LoopEnd end = run_loop(*front, options, main_flow);
  front->stop();
  if (const std::string lost = front->lost(); !lost.empty()) {
    std::fprintf(stderr, "%s: %s\n", info.name, lost.c_str());
    return kDisplayLostStatus;
  }
  if (end.interrupted) return end.status;
  if (front->output_failed()) {
    const int reason = front->output_error();
    std::fprintf(stderr, "%s: cannot write the console output to standard output%s%s\n", info.name,
                 reason != 0 ? ": " : "", reason != 0 ? std::strerror(reason) : "");
  }
  if (const std::string errors = front->errors(); !errors.empty()) std::fputs(errors.c_str(), stderr);
  return process_status(end.status, *front);
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  g_program = info.name;
  std::set_terminate(on_terminate);
  std::set_new_handler(on_memory_refused);
  try {
    return run(argc, argv, info, main_flow);
  } catch (const std::bad_alloc&) {
    say_out_of_memory();
    return 1;
  }
}

}  // namespace host
